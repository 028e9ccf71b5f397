// The program's start, its settings loop and its ends, driven through the real binary.
#include <gtest/gtest.h>

#include "support/harness.h"

namespace {

const std::string kB(16, ' ');

std::string WithCrLf(const std::string& text) {
  std::string out;
  for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return out;
}

// The settings screen of the default record with the action Combine.
std::string DefaultCombineScreen() {
  return "\n" + kB + "Action         1 : Combine\n" + kB + "Destination    2 : Trial.txt\n" + kB +
         "Output option  3 : Overwrite (warn)\n\n" + kB + "Source file    4 : Trial01.txt\n" + kB +
         "Source file    5 : Trial02.txt\n" + kB + "Source file    6 : \n";
}

const std::string kHelp =
    "\n Parvex provides three Actions:\n\n"
    "    Combine   - combines a series of named source files into a\n"
    "                single destination file.\n"
    "    Split     - splits a large file of chess games into smaller\n"
    "                files by specifying the number of games per output\n"
    "                file.\n"
    " Custom Split - a large file is split at user-specified break points\n"
    "                into smaller files by the insertion of \"signal strings\"\n"
    "                in the source file. The signal strings must be unique,\n"
    "                left-justified, and on a line by themselves.\n\n"
    " All output files will be given one blank line on top. Multiple blank\n"
    " lines in source files are compressed to a single blank line on output.\n\n"
    " The basic Split works only on chess games (limit: 4000). The other\n"
    " actions can be applied to most any ASCII files.\n"
    "\n Press Enter to continue... "
    "\n Shortcuts:\n\n"
    "   1). required data can be entered on the same line as an item\n"
    "       number (eg, 5 : trial.txt)\n"
    "   2). when underwriting file names, space over and change only the\n"
    "       characters which need to be changed. Use a string of *** to\n"
    "       remove characters.\n"
    "   3). to remove a file name, type the designating number followed by\n"
    "       a single asterisk (eg, 4 *)\n"
    "\n Press Enter to continue... ";

TEST(Program, QuitCommandsEndAtOnceWithStatusZero) {
  for (std::string quit : {"0", "q", "Q", "   q\t", "0\r"}) {
    TempDir dir;
    RunResult run = RunParvex(dir, {}, quit + "\nnever read\n");
    EXPECT_EQ(run.output, BannerText() + DefaultCombineScreen() + kItemPrompt) << quit;
    EXPECT_EQ(run.status, 0);
    // Console lines end with line feed on POSIX, with carriage return and line feed on Windows.
    EXPECT_EQ(run.bytes, kWindows ? WithCrLf(run.output) : run.output);
    EXPECT_EQ(dir.List(), std::vector<std::string>{}) << "nothing is saved";
  }
}

TEST(Program, LinesThatAreNotQuitCommands) {
  const std::string screen = DefaultCombineScreen() + kItemPrompt;
  struct Case {
    const char* what;
    std::string typed, shown;  // shown after the banner
  } cases[] = {
      {"a longer line beginning with q is an item command", "quit\n0\n",
       screen + "\n invalid entry\n" + screen},
      {"lines beginning with h show the help", "h\ntyped at the pause\n\nHelp me please\n\n\n0\n",
       screen + kHelp + screen + kHelp + screen},
      // Only a line typed at a console window ends the input with Ctrl-Z;
      // piped bytes pass unchanged on both platforms.
      {"a Ctrl-Z typed through a pipe is an ordinary line", "\x1a\r\n0\n",
       screen + "\n invalid entry\n" + screen},
  };
  for (const Case& c : cases) {
    TempDir dir;
    RunResult run = RunParvex(dir, {}, c.typed);
    EXPECT_EQ(run.output, BannerText() + c.shown) << c.what;
    EXPECT_EQ(run.status, 0) << c.what;
  }
}

TEST(Program, EndOfInputEndsWithStatusOneAndSavesNothing) {
  for (std::string typed : {"", "h\n"}) {
    TempDir dir;
    RunResult run = RunParvex(dir, {}, typed);
    EXPECT_EQ(run.status, 1) << "typed '" << typed << "'";
    EXPECT_TRUE(run.output.ends_with(typed.empty() ? kItemPrompt : " Press Enter to continue... "));
    EXPECT_EQ(dir.List(), std::vector<std::string>{});
  }
}

TEST(Program, AParameterWithADirectorySelectsSplitAndPrefixesTheList) {
  struct Case {
    std::string parameter;
    std::string posix, windows;  // the source as shown; case-blind names are lower-cased
    std::string posixDirectory, windowsDirectory;
  } cases[] = {
      {"Games/Big.PGN", "Games/Big.PGN", "games/big.pgn", "Games/", "games/"},
      {"My Games/Big.PGN", "My Games/Big.PGN", "my games/big.pgn", "My Games/", "my games/"},
      {"C:\\Games\\Big.PGN", "C:\\Games\\Big.PGN", "c:\\games\\big.pgn", "", "c:\\games\\"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    RunResult run = RunParvex(dir, {c.parameter}, "0\n");
    const std::string source = kWindows ? c.windows : c.posix;
    const std::string directory = kWindows ? c.windowsDirectory : c.posixDirectory;
    // A parameter without a directory part leaves the settings alone.
    std::string screen =
        directory.empty()
            ? DefaultCombineScreen()
            : "\n" + kB + "Action         1 : Split\n" + kB + "Source file    2 : " + source +
                  "\n" + kB + "Output option  3 : Overwrite (warn)\n" + kB +
                  "Games per file 4 : 200\n\n" + kB + "Destination    5 : " + directory +
                  "Trial01.txt\n" + kB + "Destination    6 : " + directory + "Trial02.txt\n" + kB +
                  "Destination    7 : (as required)\n";
    EXPECT_EQ(run.output, BannerText() + screen + kItemPrompt) << c.parameter;
    EXPECT_EQ(run.status, 0);
  }
}

TEST(Program, AParameterWithoutADirectoryLeavesTheSettingsAlone) {
  TempDir dir;
  RunResult run = RunParvex(dir, {"big.pgn"}, "0\n");
  EXPECT_EQ(run.output, BannerText() + DefaultCombineScreen() + kItemPrompt);
}

TEST(Program, MoreThanOneParameterIsATerminatingError) {
  const std::string report =
      "\nTerminating Error:  program was given more than one input parameter\nPress Enter to "
      "Halt...";
  TempDir dir;
  RunResult run = RunParvex(dir, {"a.pgn", "b.pgn"}, "\n");
  EXPECT_EQ(run.output, report);
  EXPECT_EQ(run.status, 1);

  // Anything typed at the halt prompt also shows the message window, which ends with 999.
  run = RunParvex(dir, {"a.pgn", "b.pgn"}, " \n\n");
  const std::string rule(52, '=');  // the message, framed by "| " and " |"
  EXPECT_EQ(run.output, report + "\n" + rule +
                            "\n|  program was given more than one input parameter |\n" + rule +
                            "\nPress Enter to close... ");
  EXPECT_EQ(run.status, kMessageWindowStatus);
  EXPECT_EQ(dir.List(), std::vector<std::string>{});
}

// A parameter is used as typed or not at all: one longer than the 63 bytes a
// name holds is refused, never cut into the name of another file.
TEST(Program, AParameterLongerThanANameCanBeIsATerminatingError) {
  const std::string cyrillic = "\xD0\xB6";  // one letter, two bytes
  std::string letters;
  for (int i = 0; i < 29; ++i) letters += cyrillic;
  const std::string cutToFit = "d/" + std::string(58, 'g') + ".pg";  // 63 bytes, a game file
  for (const std::string& parameter :
       {cutToFit + "n", "d/" + letters + ".pgn", std::string(60, 'b') + ".pgn"}) {
    ASSERT_EQ(parameter.size(), 64u);
    TempDir dir;
    ASSERT_TRUE(MakeDirectory(dir.Path("d")));
    dir.Write(cutToFit, "[Event \"x\"]\n\n1. e4 1-0\n");
    RunResult run = RunParvex(dir, {parameter}, "\n\n");
    EXPECT_EQ(run.output,
              "\nTerminating Error:  program was given a name longer than a name can be (63 "
              "bytes): " +
                  parameter + "\nPress Enter to Halt...");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(dir.List(), std::vector<std::string>{"d"});
    EXPECT_FALSE(dir.Exists("d/Parvex.INI"));
    EXPECT_FALSE(dir.Exists("d/Trial01.txt"));
  }
  // 63 bytes fit: that file is the source.
  TempDir dir;
  ASSERT_TRUE(MakeDirectory(dir.Path("d")));
  dir.Write(cutToFit, "[Event \"x\"]\n\n1. e4 1-0\n");
  RunResult run = RunParvex(dir, {cutToFit}, "\n\n");
  EXPECT_NE(run.output.find(" Completed writing 1 games to d/Trial01.txt\n"), std::string::npos)
      << run.output;
  EXPECT_EQ(run.status, 0);
}

}  // namespace
