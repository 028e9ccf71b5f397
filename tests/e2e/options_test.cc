// The two options, --help and --version, driven through the real binary:
// what they print, their status, and that the settings file is left alone.
#include <gtest/gtest.h>

#include "driver/version.h"
#include "support/harness.h"

namespace {

const std::string kB(16, ' ');

std::string DefaultCombineScreen() {
  return "\n" + kB + "Action         1 : Combine\n" + kB + "Destination    2 : Trial.txt\n" + kB +
         "Output option  3 : Overwrite (warn)\n\n" + kB + "Source file    4 : Trial01.txt\n" + kB +
         "Source file    5 : Trial02.txt\n" + kB + "Source file    6 : \n";
}

// A settings file whose text is damaged: an ordinary start reports it.
const std::string kDamagedSettings = "\x03\x05\x06\x07\x08\x0C\x04@3.5 damaged\r\n";
const std::string kDamagedReport =
    "\a\n defaults will be set (bad .INI)\n\n Press Enter to continue... ";

const std::string kVersion = std::string("parvex ") + PARVEX_VERSION + "\n";

TEST(Options, VersionPrintsTheNameAndTheProjectVersion) {
  TempDir dir;
  RunResult run = RunParvex(dir, {"--version"}, "0\n");
  EXPECT_EQ(run.output, kVersion);
  EXPECT_EQ(run.bytes, kWindows ? "parvex " PARVEX_VERSION "\r\n" : kVersion)
      << "lines end as the console ends them";
  EXPECT_EQ(run.status, 0);
  // The banner shows the first two numbers of the same version.
  EXPECT_TRUE(std::string(PARVEX_VERSION).starts_with(PARVEX_BANNER_VERSION "."));
  EXPECT_NE(BannerText().find("Version " PARVEX_BANNER_VERSION "\n"), std::string::npos);
}

TEST(Options, HelpTellsTheParameterTheSettingsAndTheExitStatuses) {
  TempDir dir;
  RunResult run = RunParvex(dir, {"--help"}, "0\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.output.starts_with("Usage: parvex [FILE]\n       parvex --help | --version\n"))
      << run.output;
  EXPECT_TRUE(run.output.ends_with("\nMore in: man parvex\n")) << run.output;
  for (const char* told :
       {"Combine", "Custom Split", "directory part", "selects Split",
        "Parvex.INI in the current directory, or in FILE's directory", "\n  0    normal end",
        "\n  1    a reported failure", "\n  231  a terminating error", "(999 on Windows)"}) {
    EXPECT_NE(run.output.find(told), std::string::npos) << told;
  }
  EXPECT_EQ(run.output.find('\r'), std::string::npos);
}

// Neither option reads, writes or creates a settings file, wherever the
// parameter beside it would put one; the first option decides.
TEST(Options, AnOptionAnywhereLeavesTheSettingsFileAlone) {
  struct Case {
    std::vector<std::string> args;
    bool help;
  };
  const Case cases[] = {
      {{"--help"}, true},
      {{"--version"}, false},
      {{"games/big.pgn", "--version"}, false},
      {{"--help", "games/big.pgn"}, true},
      {{"a.pgn", "b.pgn", "--help"}, true},
      {{"--version", "--help"}, false},
  };
  for (const Case& c : cases) {
    const std::string what = c.args.front() + " ... (" + std::to_string(c.args.size()) + ")";
    TempDir dir;
    dir.Write("Parvex.INI", kDamagedSettings);
    ASSERT_TRUE(MakeDirectory(dir.Path("games")));
    RunResult run = RunParvex(dir, c.args, "\n\n");
    EXPECT_EQ(run.status, 0) << what;
    if (c.help) {
      EXPECT_TRUE(run.output.starts_with("Usage: parvex")) << what;
    } else {
      EXPECT_EQ(run.output, kVersion) << what;
    }
    EXPECT_EQ(run.output.find("defaults will be set"), std::string::npos) << what;
    EXPECT_EQ(dir.Read("Parvex.INI"), kDamagedSettings) << what;
    EXPECT_EQ(dir.List(), (std::vector<std::string>{"Parvex.INI", "games"})) << what;
    EXPECT_FALSE(dir.Exists("games/Parvex.INI")) << what;
  }
  // The same file without an option is read, and reported.
  TempDir dir;
  dir.Write("Parvex.INI", kDamagedSettings);
  EXPECT_TRUE(RunParvex(dir, {}, "\n0\n").output.starts_with(kDamagedReport));
}

// Only the two exact arguments are options; anything else is the parameter.
TEST(Options, EveryOtherArgumentIsTheParameter) {
  for (const char* parameter : {"-h", "-V", "--HELP", "--help=1", "--versio", "--", "-", "help"}) {
    TempDir dir;
    RunResult run = RunParvex(dir, {parameter}, "0\n");
    EXPECT_EQ(run.output, BannerText() + DefaultCombineScreen() + kItemPrompt) << parameter;
    EXPECT_EQ(run.status, 0) << parameter;
  }

  // A file named "--help" is reached with a directory part, and is Split's source.
  TempDir dir;
  dir.Write("--help", "[Event \"x\"]\n\n1. e4 1-0\n");
  RunResult run = RunParvex(dir, {"./--help"}, "\n\n");
  EXPECT_EQ(run.output.find("Usage:"), std::string::npos);
  EXPECT_NE(run.output.find("Source file    2 : ./--help\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find(" Completed writing 1 games to ./Trial01.txt\n"), std::string::npos)
      << run.output;
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(dir.Read("Trial01.txt"), "\r\n[Event \"x\"]\r\n\r\n1. e4 1-0\r\n\r\n");
  EXPECT_TRUE(dir.Exists("Parvex.INI"));
}

}  // namespace
