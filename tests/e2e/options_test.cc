// The options, driven through the real binary: what they print, where and
// with which status, that the settings file is left alone, and what stays a
// parameter.
#include <gtest/gtest.h>

#include "driver/version.h"
#include "runner/process.h"
#include "support/harness.h"

namespace {

const std::string kB(16, ' ');

std::string ReplaceLineEnds(const std::string& text) {
  std::string crlf;
  for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return crlf;
}

std::string DefaultCombineScreen() {
  return "\n" + kB + "Action         1 : Combine\n" + kB + "Destination    2 : Trial.txt\n" + kB +
         "Output option  3 : Overwrite (warn)\n\n" + kB + "Source file    4 : Trial01.txt\n" + kB +
         "Source file    5 : Trial02.txt\n" + kB + "Source file    6 : \n";
}

// A settings file whose text is damaged: an ordinary start reports it.
const std::string kDamagedSettings = "\x03\x05\x06\x07\x08\x0C\x04@3.5 damaged\r\n";
const std::string kDamagedReport =
    "\a\n defaults will be set (bad .INI)\n\n Press Enter to continue... ";

const std::string kVersion = std::string("parvex ") + PARVEX_VERSION +
                             "\nCopyright (c) 2026 The Parvex authors\n"
                             "MIT licence: free to use, change and pass on; no warranty.\n";

TEST(Options, VersionPrintsTheNameAndTheProjectVersion) {
  TempDir dir;
  RunResult run = RunParvex(dir, {"--version"}, "0\n");
  EXPECT_EQ(run.output, kVersion);
  EXPECT_EQ(run.bytes, kWindows ? ReplaceLineEnds(kVersion) : kVersion)
      << "lines end as the console ends them";
  EXPECT_EQ(run.status, 0);
  // The banner shows the first two numbers of the same version.
  EXPECT_TRUE(std::string(PARVEX_VERSION).starts_with(PARVEX_BANNER_VERSION "."));
  EXPECT_NE(BannerText().find("Version " PARVEX_BANNER_VERSION "\n"), std::string::npos);
}

#if !defined(_WIN32)
TEST(Options, HelpTellsTheParameterTheSettingsAndTheExitStatuses) {
  TempDir dir;
  RunResult run = RunParvex(dir, {"--help"}, "0\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.output.starts_with(
      "Usage: parvex [--] [FILE]\n       parvex -h | --help | -V | --version\n"))
      << run.output;
  EXPECT_TRUE(run.output.ends_with("\nMore in: man parvex\n")) << run.output;
  for (const char* told :
       {"Combine", "Custom Split", "directory part", "selects Split",
        "Parvex.INI in the current directory, or in FILE's directory", "\n  0    normal end",
        "\n  1    a reported failure", "\n  2    an unknown option", "\n  231  a terminating error",
        "(999 on Windows)", "\n  130  interrupted by Ctrl-C", "129 by SIGHUP", "131 by SIGQUIT",
        "./-x.pgn or\nafter --", "a FILE of\nmore than 63 bytes"}) {
    EXPECT_NE(run.output.find(told), std::string::npos) << told;
  }
  EXPECT_EQ(run.output.find('\r'), std::string::npos);
}
#endif

// Each platform's users read of their own paths, documents and exit codes:
// on Windows backslashes, README.txt and the code Ctrl-C ends a program with,
// never the manual page, "./" or the signals.
TEST(Options, HelpSpeaksOfThePlatformItRunsOn) {
  const std::vector<std::string> windowsWords = {
      "       parvex /? | -h | --help | -V | --version\n",
      "FILE with a folder part (games\\big.pgn, .\\big.pgn, C:\\big.pgn) selects\n",
      "(\"C:\\My Games\\big.pgn\")",
      "given as .\\-x.pgn or after --.\n",
      "Parvex.INI in the current folder, or in FILE's folder",
      "\n  1    a reported failure, or the input ended (Ctrl-Z, then Enter)\n",
      "\n  999  a terminating error, closed through the message box\n",
      "\n  0xC000013A (-1073741510 in %ERRORLEVEL%)  interrupted by Ctrl-C or\n",
      "\nMore in: README.txt, beside parvex.exe\n"};
  const std::vector<std::string> posixWords = {"man parvex", "./big.pgn", "SIGINT",
                                               "SIGTERM",    "231",       "directory"};
  TempDir dir;
  RunResult run = RunParvex(dir, {kWindows ? "/?" : "--help"}, "0\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.output.starts_with("Usage: parvex [--] [FILE]\n")) << run.output;
  EXPECT_EQ(run.output.ends_with(windowsWords.back()), kWindows) << run.output;
  for (const std::string& words : windowsWords)
    EXPECT_EQ(run.output.find(words) != std::string::npos, kWindows) << words;
  for (const std::string& words : posixWords)
    EXPECT_EQ(run.output.find(words) != std::string::npos, !kWindows) << words;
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
      {{"-h"}, true},
      {{"-?"}, true},
      {{"--version"}, false},
      {{"-V"}, false},
      {{"games/big.pgn", "--version"}, false},
      {{"--help", "games/big.pgn"}, true},
      {{"a.pgn", "b.pgn", "-h"}, true},
      {{"--version", "--help"}, false},
      {{"-", "-?", "-V"}, true},
      {{"-V", "--", "--help"}, false},
      {{"games/big.pgn", "-h", "--", "-x"}, true},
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

// Any other argument that begins with "-" before "--" is an unknown option,
// wherever it stands and whatever else the line holds: the first one is
// named on standard error, status 2, and nothing else happens.
TEST(Options, AnUnknownOptionIsRefusedWithStatusTwo) {
  struct Case {
    std::vector<std::string> args;
    std::string named;
  };
  const Case cases[] = {
      {{"--foo"}, "--foo"},
      {{"-x"}, "-x"},
      {{"--HELP"}, "--HELP"},
      {{"--help=1"}, "--help=1"},
      {{"--versio"}, "--versio"},
      {{"-hV"}, "-hV"},
      {{"---"}, "---"},
      {{"-x/big.pgn"}, "-x/big.pgn"},
      {{"games/big.pgn", "--foo"}, "--foo"},
      {{"--help", "-v"}, "-v"},
      {{"-V", "--bar", "--foo"}, "--bar"},
      {{"--foo", "--", "--bar"}, "--foo"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    dir.Write("Parvex.INI", kDamagedSettings);
    ASSERT_TRUE(MakeDirectory(dir.Path("games")));
    RunOptions options;
    options.separateErrors = true;
    RunResult run = RunParvex(dir, c.args, "\n\n", options);
    EXPECT_EQ(run.errors, "parvex: unknown option '" + c.named +
                              "'\nTry 'parvex --help' for more information.\n")
        << c.named;
    EXPECT_EQ(run.output, "") << c.named;
    EXPECT_EQ(run.status, 2) << c.named;
    EXPECT_EQ(dir.Read("Parvex.INI"), kDamagedSettings) << c.named;
    EXPECT_EQ(dir.List(), (std::vector<std::string>{"Parvex.INI", "games"})) << c.named;
  }
}

// "-" alone, anything after "--", and anything not beginning with "-" is a
// parameter, under the one-parameter rule as before.
TEST(Options, WhatIsNoOptionIsTheParameter) {
  const std::string screen = BannerText() + DefaultCombineScreen() + kItemPrompt;
  struct Case {
    std::vector<std::string> args;
    std::string output;
  };
  const Case cases[] = {
      {{"-"}, screen},
      {{"--"}, screen},
      {{"help"}, screen},
      {{"--", "--help"}, screen},
      {{"--", "-"}, screen},
      {{"-", "--", "-h"},
       "\nTerminating Error:  program was given more than one input parameter\nPress Enter to "
       "Halt..."},
  };
  for (const Case& c : cases) {
    TempDir dir;
    // Quits at the screen; an empty reply at the halt prompt.
    RunResult run = RunParvex(dir, c.args, c.output == screen ? "0\n" : "\n");
    EXPECT_EQ(run.output, c.output) << c.args.back();
    EXPECT_EQ(run.status, c.output == screen ? 0 : 1) << c.args.back();
  }
#if defined(_WIN32)
  // Windows programs are asked for their help by "/?"; only by that one.
  TempDir dir;
  RunResult run = RunParvex(dir, {"/?"}, "0\n");
  EXPECT_TRUE(run.output.starts_with("Usage: parvex")) << run.output;
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(dir.List(), std::vector<std::string>{});
  run = RunParvex(dir, {"--", "/?"}, "0\n");
  EXPECT_EQ(run.output.find("Usage:"), std::string::npos);
#endif
}

// A path that begins with "-" is reached after "--" or with "./" in front,
// and is Split's source in both spellings.
TEST(Options, APathThatBeginsWithADashIsReachedAfterTheEndOfOptions) {
  const std::string game = "[Event \"x\"]\n\n1. e4 1-0\n";
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--", "-x/--help"}, {"./-x/--help"}, {"--", "./-x/--help"}}) {
    TempDir dir;
    ASSERT_TRUE(MakeDirectory(dir.Path("-x")));
    dir.Write("-x/--help", game);
    RunResult run = RunParvex(dir, args, "\n\n");
    const std::string name = args.back();
    const std::string directory = name.substr(0, name.rfind('/') + 1);
    EXPECT_EQ(run.output.find("Usage:"), std::string::npos) << name;
    EXPECT_NE(run.output.find("Source file    2 : " + name + "\n"), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find(" Completed writing 1 games to " + directory + "Trial01.txt\n"),
              std::string::npos)
        << run.output;
    EXPECT_EQ(run.status, 0) << name;
    EXPECT_EQ(dir.Read("-x/Trial01.txt"), "\r\n[Event \"x\"]\r\n\r\n1. e4 1-0\r\n\r\n");
    EXPECT_TRUE(dir.Exists("-x/Parvex.INI")) << name;
  }
}

#if !defined(_WIN32)
// The help and version texts that cannot be written end with a message on
// standard error and status 1; a reader that went away ends them quietly.
TEST(Options, AnAnswerThatCannotBeWrittenIsAFailureUnlessTheReaderLeft) {
  using Output = ProgramRequest::Output;
  struct Case {
    Output output;
    bool closed;  // no descriptor 1 at all
    std::string errors;
    int status;
  };
  const Case cases[] = {
      {Output::kFullDevice, false, "parvex: write error: No space left on device\n", 1},
      {Output::kPipe, true, "parvex: write error: Bad file descriptor\n", 1},
      {Output::kReaderGone, false, "", 0},
  };
  for (const Case& c : cases) {
    for (const char* option : {"--help", "-V"}) {
      TempDir dir;
      ProgramRequest request;
      request.binary = ParvexBinary();
      request.directory = dir.path;
      request.args = {option};
      request.output = c.output;
      if (c.closed) request.closedStreams = {1};
      ProgramRun run = RunProgram(request);
      EXPECT_EQ(run.errors, c.errors) << option << " " << static_cast<int>(c.output);
      EXPECT_EQ(run.status, c.status) << option << " " << static_cast<int>(c.output);
      EXPECT_EQ(run.signal, 0) << option;
    }
  }
}
#endif

}  // namespace
