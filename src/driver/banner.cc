/*
 * Writes the driver's fixed screens line by line, ending each line through the console instead of
 * with newline characters in the text. The banner is shown once, before the settings loop in
 * RunProgram; the help is called from within that loop, which shows the settings again when it
 * returns. Both help pages stop for Enter, so the second page can be read before the settings
 * follow it.
 */
#include "driver/banner.h"

#include "console/replies.h"
#include "driver/version.h"

namespace {

// An empty string in the list gives a blank line.
void WriteLines(Console& console, std::initializer_list<std::string_view> lines) {
  for (std::string_view line : lines) {
    ConsoleWrite(console, line);
    ConsoleEndLine(console);
  }
}

}  // namespace

void ShowBanner(Console& console) {
  const std::string_view indent = "             ";  // 13 blanks
  ConsoleEndLine(console);
  // The blanks inside each text come on top of the indent, so the first line starts after 13 + 12
  // = 25 blanks. The version is joined to its neighbour at compile time, so the macro must be a
  // string literal.
  for (std::string_view line : {"            Parvex", "            Version " PARVEX_BANNER_VERSION,
                                "   Combine & Split Chess Game Files"}) {
    ConsoleWrite(console, indent);
    ConsoleWrite(console, line);
    ConsoleEndLine(console);
  }
  ConsoleEndLine(console);
  ConsoleWrite(console, indent);
  ConsoleWrite(console, "_______________________________________");
  ConsoleEndLine(console);
  // These lines carry their own margin and name two answers RunProgram acts on: H opens the help,
  // and an empty line has the settings validated.
  WriteLines(console, {"", "    (enter H for Help)", "",
                       " Enter an item you want changed. When ready, press Enter."});
}

// The help's lines are the program's own texts, kept byte for byte as they
// have always read ("limit: 4000" among them), not a statement of the limits.
void ShowHelp(Console& console) {
  // Only the first page clears the console; the second is written on after it.
  ConsoleClear(console);
  WriteLines(console, {"", " Parvex provides three Actions:", "",
                       "    Combine   - combines a series of named source files into a",
                       "                single destination file.",
                       "    Split     - splits a large file of chess games into smaller",
                       "                files by specifying the number of games per output",
                       "                file.",
                       " Custom Split - a large file is split at user-specified break points",
                       "                into smaller files by the insertion of \"signal strings\"",
                       "                in the source file. The signal strings must be unique,",
                       "                left-justified, and on a line by themselves.", "",
                       " All output files will be given one blank line on top. Multiple blank",
                       " lines in source files are compressed to a single blank line on output.",
                       "", " The basic Split works only on chess games (limit: 4000). The other",
                       " actions can be applied to most any ASCII files."});
  PressEnterToContinue(console);
  // The second shortcut describes MergeUnderwrite, where a blank keeps the character above and an
  // asterisk becomes a blank that normalizing then squeezes, so a change there touches this text.
  WriteLines(console, {"", " Shortcuts:", "",
                       "   1). required data can be entered on the same line as an item",
                       "       number (eg, 5 : trial.txt)",
                       "   2). when underwriting file names, space over and change only the",
                       "       characters which need to be changed. Use a string of *** to",
                       "       remove characters.",
                       "   3). to remove a file name, type the designating number followed by",
                       "       a single asterisk (eg, 4 *)"});
  PressEnterToContinue(console);
}
