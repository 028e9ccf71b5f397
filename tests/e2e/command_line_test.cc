// The actions run from the command line, through the real binary: the
// options and their misuse, the same bytes as the screen's run, existing
// destinations, the standard streams as a source and a destination.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "support/harness.h"
#include "support/packing.h"
#include "support/preset.h"

namespace {

// A damaged settings file: a run that read it would say so, one that wrote
// it would change it.
const std::string kDamagedSettings = "\x03\x05\x06\x07\x08\x0C\x04@3.5 damaged\r\n";

const std::string kDone = "\n Done. Press Enter... ";

// A command-line run in `dir`: standard input an empty file unless the
// options say otherwise, standard error kept apart.
RunResult Cli(const TempDir& dir, const std::vector<std::string>& args, RunOptions options = {},
              const std::string& typed = "") {
  options.separateErrors = true;
  return RunParvex(dir, args, typed, options);
}

std::string Game(int i) {
  return "[Event \"g" + std::to_string(i) + "\"]\n\n1.e4  e5\t{a comment} " +
         (i % 2 ? "1-0" : "0-1") + "\n\n";
}

// Four games, the last followed by an empty line: at two games a file a
// third destination, of no games, follows.
const std::string kGames = Game(1) + Game(2) + "\r\n\r\n" + Game(3) + Game(4);
const std::string kMarked = "intro\n<<\none\n\n\n two \n## x\n<<\nthree\n##\nfour";

std::string Usage(const std::string& message) {
  return "parvex: " + message + "\nTry 'parvex --help' for more information.\n";
}

TEST(CommandLine, EachMisuseIsAUsageErrorThatTouchesNothing) {
  struct Case {
    std::vector<std::string> args;
    std::string errors;
  };
  const std::string count = "the games a file must be a number from 1 to 1000000000, not ";
  const std::string noAction =
      "-o, -q, -f, -a and --signal are for --split, --custom-split or --combine";
  const Case cases[] = {
      {{"--split=0", "a.pgn"}, Usage(count + "'0'")},
      {{"-s", "-5", "a.pgn"}, Usage(count + "'-5'")},
      {{"-sx", "a.pgn"}, Usage(count + "'x'")},
      {{"--split", "1000000001", "a.pgn"}, Usage(count + "'1000000001'")},
      {{"--split=99999999999", "a.pgn"}, Usage(count + "'99999999999'")},
      {{"--split="}, Usage(count + "''")},
      {{"a.pgn", "--split"}, Usage("--split needs the games a file (1 to 1000000000)")},
      {{"-c", "-s", "5", "a.pgn"},
       Usage("give one of --split, --custom-split and --combine, once")},
      {{"-c", "--combine", "a.pgn"},
       Usage("give one of --split, --custom-split and --combine, once")},
      {{"-o", "x.pgn", "a.pgn"}, Usage(noAction)},
      {{"-q", "a.pgn"}, Usage(noAction)},
      {{"-f"}, Usage(noAction)},
      {{"--signal=##", "a.pgn"}, Usage(noAction)},
      {{"-s1", "--signal=##", "a.pgn"}, Usage("--signal is for --custom-split")},
      {{"--custom-split", "--signal=", "a.pgn"},
       Usage("the signal must be 1 to 9 characters, not ''")},
      {{"--custom-split", "--signal", "0123456789", "a.pgn"},
       Usage("the signal must be 1 to 9 characters, not '0123456789'")},
      {{"--custom-split", "--signal"}, Usage("--signal needs its text")},
      {{"-c"}, Usage("no SOURCE given")},
      {{"--custom-split", "-q"}, Usage("no SOURCE given")},
      {{"-s", "5", "a.pgn", "b.pgn"}, Usage("one SOURCE only: a split reads one file")},
      {{"-c", "-f", "-a", "a.pgn"}, Usage("give --overwrite or --append, not both")},
      {{"-c", "-", "a.pgn", "-"}, Usage("standard input (-) can be read only once")},
      {{"-c", "-o", "x", "-o", "y", "a.pgn"}, Usage("Combine writes one destination: one -o")},
      {{"-s", "5", "-o", "-", "a.pgn"},
       Usage("a split writes files: standard output (-) is no -o of it")},
      {{"-c", "a.pgn", "-o"}, Usage("-o needs a destination's name")},
      // No bundling, and no option of a run is known without its own name.
      {{"-cq", "a.pgn"}, Usage("unknown option '-cq'")},
      {{"-s", "2", "--quiet=1", "a.pgn"}, Usage("unknown option '--quiet=1'")},
      {{"--split5", "a.pgn"}, Usage("unknown option '--split5'")},
      {{"-s", "0", "--foo", "a.pgn"}, Usage(count + "'0'")},
  };
  for (const Case& c : cases) {
    TempDir dir;
    dir.Write("Parvex.INI", kDamagedSettings);
    dir.Write("a.pgn", kGames);
    RunResult run = Cli(dir, c.args, {}, "typed\n");
    const std::string shown = testing::PrintToString(c.args);
    EXPECT_EQ(run.errors, c.errors) << shown;
    EXPECT_EQ(run.output, "") << shown;
    EXPECT_EQ(run.status, 2) << shown;
    EXPECT_EQ(dir.List(), (std::vector<std::string>{"Parvex.INI", "a.pgn"})) << shown;
    EXPECT_EQ(dir.Read("Parvex.INI"), kDamagedSettings) << shown;
  }
  // The help comes before the misuse of the line as a whole.
  TempDir dir;
  RunResult help = Cli(dir, {"-o", "x.pgn", "--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(help.output.starts_with("Usage: parvex")) << help.output;
  for (const char* told : {"       parvex --combine [-o DEST] [-f | -a] [-q] SOURCE...\n",
                           "\n  -s, --split=N     Split into files of N games (1 to 1000000000)\n",
                           "\nA SOURCE \"-\" is standard input.\n"})
    EXPECT_NE(help.output.find(told), std::string::npos) << told;
}

// How the screen's run and the command line are given an output option.
struct Option {
  const char* name;
  uint8_t screen;
  std::vector<std::string> args;
  std::string old;  // each destination's content before the run ("": none)
};
const Option kOptions[] = {
    {"new files", kOverwriteNoWarning, {}, ""},
    {"--overwrite", kOverwriteNoWarning, {"--overwrite"}, "old text\r\n"},
    {"-a", kAppendNoWarning, {"-a"}, "old text\r\n\x1a cut here"},
};

// Runs `settings` on the screen in one directory and `args` on the command
// line in another, both holding `sources` and, where the option says,
// `destinations` with the old content; the destinations and the report
// lines must be the same. Gives the command line's run.
RunResult CompareTwoWays(const Settings& settings, const std::vector<std::string>& args,
                         const std::vector<std::pair<std::string, std::string>>& sources,
                         const std::vector<std::string>& destinations, const Option& option) {
  TempDir screenDir, cliDir;
  for (const TempDir* dir : {&screenDir, &cliDir}) {
    for (const auto& [name, bytes] : sources) dir->Write(name, bytes);
    if (!option.old.empty())
      for (const std::string& name : destinations) dir->Write(name, option.old);
  }
  Settings withOption = settings;
  withOption.outputOption = option.screen;
  const Preset preset = SaveInDirectory(screenDir, withOption);
  RunResult screen = RunParvex(screenDir, {}, "\n\n");
  std::vector<std::string> cliArgs = args;
  cliArgs.insert(cliArgs.end(), option.args.begin(), option.args.end());
  RunResult cli = Cli(cliDir, cliArgs);

  EXPECT_EQ(screen.status, 0);
  EXPECT_TRUE(screen.output.starts_with(preset.start) && screen.output.ends_with(kDone))
      << screen.output;
  const std::string reports = screen.output.substr(
      preset.start.size(), screen.output.size() - preset.start.size() - kDone.size());
  EXPECT_EQ(cli.errors, reports);
  EXPECT_EQ(cli.output, "");
  EXPECT_EQ(cli.status, 0);
  std::vector<std::string> listed = screenDir.List();
  listed.erase(std::find(listed.begin(), listed.end(), "Parvex.INI"));
  EXPECT_EQ(cliDir.List(), listed) << "the command line leaves no settings file";
  EXPECT_TRUE(cliDir.Exists(destinations[0]));
  for (const std::string& name : destinations) {
    EXPECT_EQ(cliDir.Exists(name), screenDir.Exists(name)) << name;
    EXPECT_EQ(cliDir.Read(name), screenDir.Read(name)) << name;
  }
  return cli;
}

TEST(CommandLine, SplitWritesWhatTheScreensRunWrites) {
  for (const Option& option : kOptions) {
    SCOPED_TRACE(option.name);
    Settings settings = PartSettings(kSplit, "games.pgn");
    settings.gamesPerFile = 2;
    RunResult cli =
        CompareTwoWays(settings, {"--split=2", "-o", "Part01.txt", "games.pgn"},
                       {{"games.pgn", kGames}}, {"Part01.txt", "Part02.txt", "Part03.txt"}, option);
    EXPECT_NE(cli.errors.find(" to Part03.txt\n"), std::string::npos) << cli.errors;
  }
}

TEST(CommandLine, CustomSplitWritesWhatTheScreensRunWrites) {
  for (const Option& option : kOptions) {
    SCOPED_TRACE(option.name);
    Settings settings = PartSettings(kCustomSplit, "marked.txt");
    CompareTwoWays(settings, {"--custom-split", "-o", "Part01.txt", "marked.txt"},
                   {{"marked.txt", kMarked}}, {"Part01.txt", "Part02.txt", "Part03.txt"}, option);
    Assign(settings.signalString, "##");
    CompareTwoWays(settings, {"--custom-split", "--signal", "##", "-oPart01.txt", "marked.txt"},
                   {{"marked.txt", kMarked}}, {"Part01.txt", "Part02.txt", "Part03.txt"}, option);
  }
}

TEST(CommandLine, CombineWritesWhatTheScreensRunWrites) {
  const std::vector<std::pair<std::string, std::string>> sources = {
      {"one.txt", "a\r\n\r\n\r\nb"}, {"two.txt", "\n\nc\rd\n\n"}, {"three.txt", kGames}};
  for (const Option& option : kOptions) {
    SCOPED_TRACE(option.name);
    Settings settings;
    SetDefaultSettings(settings);
    settings.action = kCombine;
    Assign(settings.combineDestination, "All.txt");
    Assign(settings.combineSources[0], "one.txt");
    Assign(settings.combineSources[1], "two.txt");
    Assign(settings.combineSources[2], "three.txt");
    CompareTwoWays(settings, {"-c", "one.txt", "two.txt", "--output=All.txt", "three.txt"}, sources,
                   {"All.txt"}, option);
  }
}

// To standard output (a pipe here) Combine writes what it writes to a file.
TEST(CommandLine, CombineWritesToStandardOutput) {
  TempDir dir;
  dir.Write("one.txt", "a\nb");
  dir.Write("two.txt", kGames);
  RunResult file = Cli(dir, {"-c", "one.txt", "two.txt", "-o", "All.txt"});
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-c", "one.txt", "two.txt"},
        std::vector<std::string>{"--combine", "-o", "-", "one.txt", "two.txt"}}) {
    RunResult piped = Cli(dir, args);
    EXPECT_EQ(piped.bytes, dir.Read("All.txt"));
    EXPECT_EQ(piped.errors,
              "\n 3 lines written to standard output\n"
              " 16 lines written to standard output\n");
    EXPECT_EQ(piped.status, 0);
  }
  EXPECT_EQ(file.status, 0);
  EXPECT_EQ(dir.List(), (std::vector<std::string>{"All.txt", "one.txt", "two.txt"}));
}

TEST(CommandLine, CombineTakesTwelveSources) {
  TempDir dir;
  std::vector<std::string> args = {"-c", "-o", "All.txt"};
  std::string expected, reports = "\n";
  for (int k = 1; k <= 12; ++k) {
    const std::string name = "s" + std::to_string(k) + ".pgn";
    dir.Write(name, "line " + std::to_string(k) + "\n");
    args.push_back(name);
    expected += "\r\nline " + std::to_string(k) + "\r\n";
    reports += " 2 lines written to All.txt\n";
  }
  RunResult run = Cli(dir, args);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.errors, reports);
  EXPECT_EQ(dir.Read("All.txt"), expected);
}

// A source that is the file standard output writes to is refused as the
// screen's run refuses a source that is its destination: nothing of it is
// written into itself (the shell's >> keeps the file).
TEST(CommandLine, CombineNeverCopiesStandardOutputsFileIntoItself) {
  TempDir dir;
  dir.Write("a.pgn", "alpha\n");
  dir.Write("b.pgn", "beta\n");
  RunOptions appended;
  appended.outputFile = "a.pgn";
  appended.outputAppends = true;
  RunResult run = Cli(dir, {"-c", "b.pgn", "a.pgn"}, appended);
  EXPECT_EQ(run.errors,
            "\n 2 lines written to standard output\n\n"
            " a.pgn is not read: it is the destination of this run\n\n"
            " Could not open a.pgn\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(dir.Read("a.pgn"), "alpha\n\r\nbeta\r\n");

  RunOptions both = appended;
  both.inputFile = "a.pgn";
  RunResult fromInput = Cli(dir, {"-c", "-"}, both);
  EXPECT_EQ(fromInput.errors,
            "\n\n standard input is not read: it is the destination of this run"
            "\n\n Could not open standard input\n");
  EXPECT_EQ(fromInput.status, 1);
  EXPECT_EQ(dir.Read("a.pgn"), "alpha\n\r\nbeta\r\n");
}

// A reader of standard output that goes away ends the run at once, quietly.
TEST(CommandLine, CombineEndsQuietlyWhenItsReaderGoesAway) {
  TempDir dir;
  dir.Write("big.txt", NumberedLines(400000, "\n"));
  RunOptions head;
  head.outputReadOnly = 10;
  RunResult run = Cli(dir, {"-c", "big.txt", "big.txt"}, head);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.bytes, "\r\nL1\r\nL2\r\n");
  EXPECT_EQ(run.errors.find("error"), std::string::npos) << run.errors;
}

#if !defined(_WIN32)
// Interrupted while standard output's reader holds it up, Combine names it.
TEST(CommandLine, AnInterruptedCombineNamesStandardOutput) {
  TempDir dir;
  dir.Write("big.txt", NumberedLines(400000, "\n"));
  RunOptions interrupted;
  interrupted.interruptSignal = SIGINT;
  interrupted.interruptAfter = "L1\r\n";
  RunResult run = Cli(dir, {"-c", "big.txt"}, interrupted);
  EXPECT_TRUE(run.interrupted);
  EXPECT_EQ(run.status, 130);
  EXPECT_TRUE(run.errors.ends_with("\n Run interrupted: standard output is incomplete\n"))
      << run.errors;
  EXPECT_TRUE(run.bytes.starts_with("\r\nL1\r\nL2\r\n"));
  EXPECT_LT(run.bytes.size(), dir.Read("big.txt").size());
}
#endif

// "-" reads standard input, a pipe here, whose name in report lines is
// "standard input"; a split of it is named games01.pgn and on.
TEST(CommandLine, StandardInputIsASource) {
  TempDir dir;
  dir.Write("games.pgn", kGames);
  dir.Write("one.txt", "a\n");
  RunOptions pipe;
  pipe.typedPieces = {1, 7, 100};
  RunResult split = Cli(dir, {"-s", "3", "-"}, pipe, kGames);
  EXPECT_EQ(split.errors,
            " Completed writing 3 games to games01.pgn\n Completed writing 1 games to games02.pgn\n"
            "\n Total games written: 4\n");
  EXPECT_EQ(split.status, 0);
  RunResult fromFile = Cli(dir, {"-s", "3", "-o", "file01.pgn", "games.pgn"});
  EXPECT_EQ(fromFile.status, 0);
  EXPECT_EQ(dir.Read("games01.pgn"), dir.Read("file01.pgn"));
  EXPECT_EQ(dir.Read("games02.pgn"), dir.Read("file02.pgn"));

  RunResult combined = Cli(dir, {"-c", "one.txt", "-", "one.txt"}, pipe, "b\nc\n");
  EXPECT_EQ(combined.bytes, "\r\na\r\n\r\nb\r\nc\r\n\r\na\r\n");
  EXPECT_EQ(combined.status, 0);

  // Its file is a source of the run, never a destination.
  RunOptions fromGames;
  fromGames.inputFile = "games.pgn";
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-c", "-", "-f", "-o", "games.pgn"},
        std::vector<std::string>{"-s1", "-ogames.pgn", "-"}}) {
    RunResult refused = Cli(dir, args, fromGames);
    EXPECT_NE(refused.errors.find("\n games.pgn is not opened: it is a source of this run\n"),
              std::string::npos)
        << refused.errors;
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(dir.Read("games.pgn"), kGames);
  }

  // The early stop names it too.
  RunResult stopped = Cli(dir, {"-s", "3", "-"}, pipe, kGames);
  EXPECT_EQ(stopped.errors,
            "\n games01.pgn exists; give --overwrite or --append to write to it\n"
            "\n The run stopped after 0 games; the rest of standard input was not "
            "written\n");
  EXPECT_EQ(stopped.status, 1);
}

// Without --overwrite or --append a destination that exists stops the run
// before a byte goes into it; with either it is written as the screen's
// "no warning" options write it.
TEST(CommandLine, AnExistingDestinationIsNeverTouchedUnasked) {
  TempDir dir;
  dir.Write("games.pgn", kGames);
  dir.Write("marked.txt", kMarked);
  dir.Write("games02.pgn", "keep\n");
  const std::string refusal =
      "\n games02.pgn exists; give --overwrite or --append to write to it\n";
  RunResult split = Cli(dir, {"-s2", "games.pgn"});
  EXPECT_EQ(split.errors, " Completed writing 2 games to games01.pgn\n" + refusal +
                              "\n The run stopped after 2 games; the rest of games.pgn was not "
                              "written\n");
  EXPECT_EQ(split.status, 1);
  EXPECT_EQ(dir.Read("games02.pgn"), "keep\n");
  EXPECT_FALSE(dir.Exists("games03.pgn"));

  RunResult pieces = Cli(dir, {"--custom-split", "-o", "games02.pgn", "marked.txt"});
  EXPECT_EQ(pieces.errors, "\n" + refusal + "\n Could not open file games02.pgn\n" +
                               "\n The run stopped after 0 lines; the rest of marked.txt was not "
                               "written\n");
  EXPECT_EQ(pieces.status, 1);

  RunResult combine = Cli(dir, {"-c", "-o", "games02.pgn", "games.pgn"});
  EXPECT_EQ(combine.errors, "\n" + refusal + "\n Could not create games02.pgn\n");
  EXPECT_EQ(combine.status, 1);
  EXPECT_EQ(dir.Read("games02.pgn"), "keep\n");

  RunResult appended = Cli(dir, {"-c", "-o", "games02.pgn", "-a", "-q", "games.pgn"});
  EXPECT_EQ(appended.errors, "\n");
  EXPECT_EQ(appended.status, 0);
  EXPECT_TRUE(dir.Read("games02.pgn").starts_with("keep\n\r\n[Event \"g1\"]\r\n"));
  RunResult overwritten = Cli(dir, {"-c", "-o", "games02.pgn", "-f", "games.pgn"});
  EXPECT_EQ(overwritten.status, 0);
  EXPECT_TRUE(dir.Read("games02.pgn").starts_with("\r\n[Event \"g1\"]\r\n"));
}

TEST(CommandLine, FurtherNamesGrowADigit) {
  TempDir dir;
  dir.Write("games.pgn", Game(1) + Game(2) + Game(3) + Game(4));
  ASSERT_TRUE(MakeDirectory(dir.Path("d9")));
  RunResult run = Cli(dir, {"--split", "1", "-q", "-o", "p8.pgn", "-o", "d9/p9.pgn", "games.pgn"});
  EXPECT_EQ(run.errors, "");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(dir.List(), (std::vector<std::string>{"d9", "games.pgn", "p8.pgn"}));
  EXPECT_TRUE(dir.Exists("d9/p9.pgn") && dir.Exists("d9/p10.pgn"));
  EXPECT_EQ(dir.Read("d9/p11.pgn"),
            "\r\n" + std::string("[Event \"g4\"]\r\n\r\n1.e4 e5 {a comment} "
                                 "0-1\r\n\r\n"));
}

// What ends the screen's run with a terminating error is one line here, and
// status 1: no question, no message window.
TEST(CommandLine, ATerminatingErrorIsOneLine) {
  TempDir dir;
  dir.Write("games.pgn", kGames);
  dir.Write("binary.pgn", std::string("\xFF\xFE[\0E\0", 6));  // UTF-16
  RunResult missing = Cli(dir, {"-s", "2", "missing.pgn"}, {}, "x\n");
  EXPECT_EQ(missing.errors, "Terminating Error: could not open missing.pgn\n");
  EXPECT_EQ(missing.status, 1);
  RunResult badName = Cli(dir, {"-s", "2", "-o", " blank.pgn", "games.pgn"}, {}, "x\n");
  EXPECT_EQ(badName.errors, "Terminating Error: ***bad file name\n");
  EXPECT_EQ(badName.status, 1);
  RunResult notText = Cli(dir, {"-s", "2", "binary.pgn"}, {}, "x\n");
  EXPECT_EQ(notText.errors,
            "Terminating Error: binary.pgn is UTF-16 text, not UTF-8: save it as UTF-8\n");
  EXPECT_EQ(notText.status, 1);
  EXPECT_EQ(dir.List(), (std::vector<std::string>{"binary.pgn", "games.pgn"}));
}

}  // namespace

namespace {

// Off a terminal (standard error a pipe or a file) the progress line never
// writes a byte: each action's report is exactly its lines.
TEST(CommandLine, NoProgressIsWrittenOffATerminal) {
  struct Case {
    std::vector<std::string> args;
    std::string errors;
  };
  const Case cases[] = {
      {{"-s", "3", "-f", "games.pgn"},
       " Completed writing 3 games to games01.pgn\n Completed writing 1 games to games02.pgn\n"
       "\n Total games written: 4\n"},
      {{"-c", "-f", "-o", "all.pgn", "games.pgn", "games.pgn.gz"},
       "\n 16 lines written to all.pgn\n 16 lines written to all.pgn\n"},
      {{"--custom-split", "-f", "-o", "m01.txt", "marked.txt"},
       "\n 2 lines written to m01.txt\n 5 lines written to m02.txt\n 4 lines written to m03.txt\n"},
  };
  TempDir dir;
  dir.Write("games.pgn", kGames);
  dir.Write("marked.txt", kMarked);
  dir.Write("games.pgn.gz", Pack(Packing::kGzip, kGames));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    RunResult piped = Cli(dir, c.args);
    EXPECT_EQ(piped.errors, c.errors);
    EXPECT_EQ(piped.status, 0);
    RunOptions toFile;
    toFile.errorFile = "errors.txt";
    RunResult filed = RunParvex(dir, c.args, "", toFile);
    EXPECT_EQ(WithoutCarriageReturns(dir.Read("errors.txt")), c.errors);
    EXPECT_EQ(filed.status, 0);
  }
}

}  // namespace
