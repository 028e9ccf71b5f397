/*
 * Sorts the command line into parameters and options, and ends the program itself when an option
 * asks for a text or is not known. The loop only remembers which text was asked for; it is written
 * after the last argument has been looked at, so an unknown option anywhere before "--" takes
 * precedence over help and version. Texts go to the given console, complaints to a separate one on
 * standard error. The caller gets control back only when there was nothing to answer, and then
 * holds just the parameters.
 */
#include "driver/options.h"

#include <string_view>

#include "driver/version.h"
#include "settings/settings.h"

namespace {

// Both usage texts name the most bytes a FILE may hold.
static_assert(kNameCapacity == 63, "the usage texts say \"more than 63 bytes\"");

// One of two usage texts; AnswerOptions picks between them with GivesWindowsHelp. They differ in
// paths, help switches and exit codes but describe the same actions, so a change to an action's
// wording belongs in both.
constexpr std::string_view kUsage =
    "Usage: parvex [--] [FILE]\n"
    "       parvex -h | --help | -V | --version\n"
    "\n"
    "Cuts and joins text files of chess games (PGN). One run does one action:\n"
    "Combine joins up to ten files into one, Split cuts a file into files of\n"
    "N games each, Custom Split cuts a file at the signal lines marked in it.\n"
    "The settings are edited on a numbered screen read from standard input;\n"
    "Enter on an empty line runs the action.\n"
    "\n"
    "FILE with a directory part (games/big.pgn, ./big.pgn) selects Split with\n"
    "FILE as its source, and names the directory that holds the settings and\n"
    "the destinations. FILE without one (big.pgn) changes nothing: the stored\n"
    "settings are shown. More than one FILE is refused, and so is a FILE of\n"
    "more than 63 bytes. A FILE that begins with \"-\" is given as ./-x.pgn or\n"
    "after --.\n"
    "\n"
    "Options:\n"
    "  -h, -?, --help  show this text and exit (on Windows also /?)\n"
    "  -V, --version   show the name, version and licence and exit\n"
    "  --              end the options: what follows is FILE\n"
    "\n"
    "Settings: Parvex.INI in the current directory, or in FILE's directory;\n"
    "saved at each accepted run, offered again at the next start.\n"
    "\n"
    "Exit status:\n"
    "  0    normal end, or ended by your own answer (quit, a cancelled run)\n"
    "  1    a reported failure, or standard input ended\n"
    "  2    an unknown option\n"
    "  231  a terminating error, closed through the message window\n"
    "       (999 on Windows)\n"
    "  130  interrupted by Ctrl-C (SIGINT); 143 by SIGTERM, 129 by SIGHUP,\n"
    "       131 by SIGQUIT (on Windows, the code Ctrl-C gives a console program)\n"
    "\n"
    "More in: man parvex\n";

// The pieces are adjacent literals joined at compile time, so PARVEX_VERSION must be a string
// literal too. The semicolon stands after the #endif because the declaration has to end there with
// or without the extra line.
constexpr std::string_view kVersion =
    "parvex " PARVEX_VERSION
    "\n"
    "Copyright (c) 2026 The Parvex authors\n"
    "MIT licence: free to use, change and pass on; no warranty.\n"
#ifndef PARVEX_COMPRESSED
    "Built without decompression: gzip, zstd, bzip2 and xz sources are refused.\n"
#endif
    ;

// The usage text for Windows' users: its paths, its README.txt and the codes
// a program ends with there.
constexpr std::string_view kWindowsUsage =
    "Usage: parvex [--] [FILE]\n"
    "       parvex /? | -h | --help | -V | --version\n"
    "\n"
    "Cuts and joins text files of chess games (PGN). One run does one action:\n"
    "Combine joins up to ten files into one, Split cuts a file into files of\n"
    "N games each, Custom Split cuts a file at the signal lines marked in it.\n"
    "The settings are edited on a numbered screen read from standard input;\n"
    "Enter on an empty line runs the action.\n"
    "\n"
    "FILE with a folder part (games\\big.pgn, .\\big.pgn, C:\\big.pgn) selects\n"
    "Split with FILE as its source, and names the folder that holds the\n"
    "settings and the destinations. FILE without one (big.pgn) changes\n"
    "nothing: the stored settings are shown. More than one FILE is refused,\n"
    "and so is a FILE of more than 63 bytes. A FILE with blanks stands in\n"
    "double quotes (\"C:\\My Games\\big.pgn\"). A FILE that begins with \"-\" is\n"
    "given as .\\-x.pgn or after --.\n"
    "\n"
    "Options:\n"
    "  /?, -h, -?, --help  show this text and exit\n"
    "  -V, --version       show the name, version and licence and exit\n"
    "  --                  end the options: what follows is FILE\n"
    "\n"
    "Settings: Parvex.INI in the current folder, or in FILE's folder;\n"
    "saved at each accepted run, offered again at the next start.\n"
    "\n"
    "Exit codes:\n"
    "  0    normal end, or ended by your own answer (quit, a cancelled run)\n"
    "  1    a reported failure, or the input ended (Ctrl-Z, then Enter)\n"
    "  2    an unknown option\n"
    "  999  a terminating error, closed through the message box\n"
    "  0xC000013A (-1073741510 in %ERRORLEVEL%)  interrupted by Ctrl-C or\n"
    "       Ctrl-Break\n"
    "\n"
    "More in: README.txt, beside parvex.exe\n";

// Writes `text` line by line, each line ended as the console ends lines.
void WriteLines(Console& console, std::string_view text) {
  // A newline ends a line rather than starting another, so "a\n\nb\n" gives "a", an empty line and
  // "b", with no fourth line. Without a last newline, end is npos, substr stops at the end of the
  // text, and at is set to the size to leave the loop.
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    ConsoleWrite(console, text.substr(at, end - at));
    ConsoleEndLine(console);
    at = end == std::string_view::npos ? text.size() : end + 1;
  }
}

// Writes the usage or version text and ends the program.
[[noreturn]] void Answer(Console& console, std::string_view text) {
  WriteLines(console, text);
  // Flushed before the state is looked at, so that a failure that shows only when held output is
  // written still counts.
  ConsoleFlush(console);
  if (console.writes == ConsoleWrites::kFailed) {
    Console errors = StandardErrorConsole();
    // The message goes through a new console because the one that failed cannot be relied on to
    // carry it. The joined string is a temporary that lives until the call returns, long enough
    // for the view taken of it.
    WriteLines(errors, "parvex: write error: " + console.writeFailure + "\n");
    ConsoleExit(errors, kExitFailure);
  }
  // A reader that went away (parvex --help | head -1) took what it wanted.
  ConsoleExit(console, kExitNormal);
}

}  // namespace

CommandLine AnswerOptions(Console& console, const CommandLine& commandLine) {
  CommandLine parameters;
  // Empty means that no text has been asked for yet. It views one of the constant texts above, so
  // nothing is copied and it stays valid.
  std::string_view answer;
  bool optionsEnded = false;
  for (const std::string& argument : commandLine.parameters) {
    // optionsEnded is tested first, so after "--" even "--help" or a second "--" is kept as a
    // parameter. A lone "-" is one as well, and so is an empty argument, since it does not begin
    // with "-".
    if (optionsEnded || argument == "-" ||
        (!argument.starts_with('-') && !IsPlatformHelpSwitch(argument))) {
      parameters.parameters.push_back(argument);
    } else if (argument == "--") {
      // The marker itself is not passed on.
      optionsEnded = true;
    } else if (argument == "-h" || argument == "-?" || argument == "--help" ||
               IsPlatformHelpSwitch(argument)) {
      // The first request decides: "-V -h" shows the version, "-h -V" the usage.
      if (answer.empty()) answer = GivesWindowsHelp() ? kWindowsUsage : kUsage;
    } else if (argument == "-V" || argument == "--version") {
      if (answer.empty()) answer = kVersion;
    } else {
      Console errors = StandardErrorConsole();
      WriteLines(errors, "parvex: unknown option '" + argument +
                             "'\nTry 'parvex --help' for more information.\n");
      // Ends at the first unknown option, before any help or version text is written: "-h -x"
      // gives only the complaint and the usage status.
      ConsoleExit(errors, kExitUsage);
    }
  }
  if (!answer.empty()) Answer(console, answer);
  // The number of parameters is not checked here; RunProgram hands them to GetSingleParameter.
  return parameters;
}
