// What careless typing, odd directory entries and a hostile system give the
// program, driven through the real binary.
#include <gtest/gtest.h>
#if !defined(_WIN32)
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "runner/process.h"
#include "screen/show_settings.h"
#include "settings/settings_file.h"
#include "support/harness.h"
#include "support/preset.h"

namespace {

const std::string kGames = "[Event \"a\"]\n\n1. e4 e5 1-0\n\n[Event \"b\"]\n\n1. d4 d5 0-1\n";
// What one destination holds after a run over kGames.
const std::string kDestination =
    "\r\n[Event \"a\"]\r\n\r\n1. e4 e5 1-0\r\n\r\n[Event \"b\"]\r\n\r\n1. d4 d5 0-1\r\n\r\n";

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

bool IsFifo(const TempDir& dir, const std::string& name) {
  std::error_code error;
  return std::filesystem::symlink_status(dir.Path(name), error).type() ==
         std::filesystem::file_type::fifo;
}

#if defined(_WIN32)
// Windows has no FIFOs; no test makes one there.
int mkfifo(const char*, int) {
  return -1;
}
#endif

Settings SplitSettings(uint8_t option, const std::vector<std::string>& destinations) {
  Settings s;
  SetDefaultSettings(s);
  s.action = kSplit;
  s.outputOption = option;
  Assign(s.splitSource, "games.pgn");
  for (int i = 0; i < 10; ++i)
    Assign(s.splitDestinations[i],
           i < static_cast<int>(destinations.size()) ? destinations[i] : "");
  CompactSettings(s);
  return s;
}

TEST(HostileInput, ALastTypedLineWithoutALineEndIsAnOrdinaryLine) {
  struct Case {
    std::string typed;
    int status;
    std::string inOutput;   // a text the transcript holds
    std::string trialFile;  // d/Trial01.txt afterwards
  } cases[] = {
      // The "c" cancels at the overwrite question: the file is kept.
      {"\nc", 0, "\n Run cancelled\n", "old\r\n"},
      // Games per file 150 is taken, then the input ends at the item prompt.
      {"4\n150", 1, "Games per file 4 : 150\n", "old\r\n"},
      {"4 150", 1, "Games per file 4 : 150\n", "old\r\n"},
      {"1 2\nabc", 1, "Change item number? > ", "old\r\n"},
      {"q", 0, "Change item number? > ", "old\r\n"},
      // Enter at the question; the end of input then ends at " Done. Press Enter... ".
      {"\n\n", 0, " Completed writing 2 games to d/Trial01.txt\n", kDestination},
  };
  for (const Case& c : cases) {
    TempDir dir;
    ASSERT_TRUE(MakeDirectory(dir.Path("d")));
    dir.Write("d/games.pgn", kGames);
    dir.Write("d/Trial01.txt", "old\r\n");
    RunResult run = RunParvex(dir, {"d/games.pgn"}, c.typed);
    EXPECT_EQ(run.status, c.status) << c.typed;
    EXPECT_NE(run.output.find(c.inOutput), std::string::npos) << c.typed << "\n" << run.output;
    EXPECT_EQ(dir.Read("d/Trial01.txt"), c.trialFile) << c.typed;
  }
}

TEST(HostileInput, AnExistingHiddenDestinationIsAskedAboutAndAppendedTo) {
  TempDir dir;
  dir.Write("games.pgn", kGames);
  Preset preset = SaveInDirectory(dir, SplitSettings(kAppendWarn, {".g01.pgn", "+"}));
  RunResult first = RunParvex(dir, {}, "\n\n");
  EXPECT_EQ(first.output,
            preset.start + " Completed writing 2 games to .g01.pgn\n\n Total games written: 2\n" +
                "\n Done. Press Enter... ");
  EXPECT_EQ(first.status, 0);
  dir.Write(".g01.pgn", kDestination + "added by hand\r\n");

  RunResult second = RunParvex(dir, {}, "\n\n\n");
  EXPECT_EQ(second.output, preset.start +
                               "\n .g01.pgn exists.\n Press Enter to append (or type c to "
                               "cancel) >  Completed appending 2 games to .g01.pgn\n\n Total "
                               "games written: 2\n\n Done. Press Enter... ");
  EXPECT_EQ(second.status, 0);
  EXPECT_EQ(dir.Read(".g01.pgn"), kDestination + "added by hand\r\n" + kDestination);
}

TEST(HostileInput, AnExistingDestinationWhoseNameHoldsWildcardsIsAskedAbout) {
  // "*" and "?" cannot stand in a Windows name.
  const std::vector<std::string> names = kWindows
                                             ? std::vector<std::string>{"x[1].pgn", ".all"}
                                             : std::vector<std::string>{"x[1]*.pgn", ".all", "a?b"};
  for (const std::string& name : names) {
    TempDir dir;
    dir.Write("Trial01.txt", "one\r\n");
    Settings s;
    SetDefaultSettings(s);  // Combine of Trial01.txt and Trial02.txt, Overwrite (warn)
    Assign(s.combineSources[1], "");
    Assign(s.combineDestination, name);
    Preset preset = SaveInDirectory(dir, s);
    dir.Write(name, "kept\r\n");
    RunResult run = RunParvex(dir, {}, "\nc\n");
    EXPECT_EQ(run.output, preset.start + "\n\n " + name +
                              " exists\n Press Enter to overwrite (or type c to cancel) > \n Run "
                              "cancelled\n")
        << name;
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(dir.Read(name), "kept\r\n") << name;
  }
}

// The special entries of each platform: a FIFO and a device on POSIX, the
// null device (a name in every directory) on Windows.
struct SpecialEntries {
  std::vector<std::string> sources;  // names to give as the Split source
  std::string name;                  // one to give as a Combine or Split file
  std::string openError;             // the result code of opening it for writing
};

const SpecialEntries kSpecial =
    kWindows ? SpecialEntries{{"nul"}, "nul", "87"} : SpecialEntries{{"fifo", "zero"}, "fifo", "6"};

// Makes the special entries in `dir` (on Windows the device is there already).
void MakeSpecialEntries(const TempDir& dir) {
  if (kWindows) return;
  EXPECT_EQ(mkfifo(dir.Path("fifo").c_str(), 0644), 0);
  EXPECT_TRUE(MakeSymbolicLink("/dev/zero", dir.Path("zero")));
}

TEST(HostileInput, SpecialFilesAreNeverWaitedOnNorRead) {
  // A FIFO as the settings file: the defaults, as without one, and the save
  // leaves it alone. Windows has no such entry.
  if (!kWindows) {
    TempDir plain, fifo;
    for (const TempDir* dir : {&plain, &fifo}) dir->Write("games.pgn", kGames);
    ASSERT_EQ(mkfifo(fifo.Path("Parvex.INI").c_str(), 0644), 0);
    RunResult withFifo = RunParvex(fifo, {"./games.pgn"}, "\n\n");
    RunResult without = RunParvex(plain, {"./games.pgn"}, "\n\n");
    EXPECT_EQ(withFifo.output, without.output);
    EXPECT_EQ(withFifo.status, 0);
    EXPECT_TRUE(IsFifo(fifo, "Parvex.INI"));
    EXPECT_EQ(fifo.Read("Trial01.txt"), kDestination);
  }
  // A special entry as the Split source: it cannot be opened.
  for (const std::string& source : kSpecial.sources) {
    TempDir dir;
    MakeSpecialEntries(dir);
    RunResult run = RunParvex(dir, {"./" + source}, "\n\n");
    EXPECT_TRUE(EndsWith(run.output, "\n Beginning...\n\nTerminating Error: could not open ./" +
                                         source + "\nPress Enter to Halt..."))
        << run.output;
    EXPECT_EQ(run.status, 1);
  }
  // One as a Combine source or destination, and as a Split destination.
  struct Case {
    Settings settings;
    std::string tail;
  };
  const SpecialEntries& special = kSpecial;
  Settings combineFrom;
  SetDefaultSettings(combineFrom);
  Assign(combineFrom.combineSources[1], special.name);
  Settings combineTo = combineFrom;
  Assign(combineTo.combineSources[1], "");
  Assign(combineTo.combineDestination, special.name);
  const Case cases[] = {
      {combineFrom, " 2 lines written to Trial.txt\n\n Could not open " + special.name + "\n"},
      {combineTo, "\n\n Could not create " + special.name + "\n"},
      {SplitSettings(kOverwriteWarn, {special.name, "+"}),
       "\n A write error (" + special.openError + ") ocurred while opening " + special.name +
           "\n\n The run stopped after 0 games; the rest of games.pgn was not written\n"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    dir.Write("games.pgn", kGames);
    dir.Write("Trial01.txt", "one\r\n");
    MakeSpecialEntries(dir);
    Preset preset = SaveInDirectory(dir, c.settings);
    RunResult run = RunParvex(dir, {}, "\n\n");
    std::string done = c.settings.action == kSplit ? "" : "\n Done. Press Enter... ";
    EXPECT_EQ(run.output.substr(0, preset.start.size()), preset.start);
    EXPECT_TRUE(EndsWith(run.output, c.tail + done)) << run.output;
    EXPECT_EQ(run.status, 1);
    if (!kWindows) {
      EXPECT_TRUE(IsFifo(dir, "fifo"));
    }
  }
}

// Device names are no files on either platform: what the system opens for
// them is not a file on disk. Windows' directory search finds each of them
// in every directory as an archived file (wine's does so for all of these
// names; Windows 11 takes those with an extension for ordinary names), and
// wine opens CON, CONIN$ and CONOUT$ only with a console, LPT1 only with a
// printer port: whether the open fails or gives a device, the name is
// refused with the words POSIX gives its devices, on the settings screen
// and in a run, and is never asked about as an existing file.
TEST(HostileInput, DeviceNamesAreRefusedAsNoFiles) {
  const std::vector<std::string> devices =
      kWindows ? std::vector<std::string>{"NUL",    "CON",     "AUX",     "COM1",   "LPT1",
                                          "CONIN$", "CONOUT$", "con.txt", "nul.pgn"}
               : std::vector<std::string>{"/dev/null", "/dev/zero"};
  for (const std::string& device : devices) {
    SCOPED_TRACE(device);
    TempDir dir;
    dir.Write("games.pgn", kGames);
    // The settings screen: as Combine's destination, its source and Split's
    // destination; each time not excluded, and then the screen is left.
    RunResult screen = RunParvex(
        dir, {},
        "2 " + device + "\n\nn\ny\n4 " + device + "\n\nn\ny\n1 2\n5 " + device + "\n\nn\ny\n0\n");
    const std::string badPath = "\n File " + device + " has bad path. Try again? y/n > \n";
    const std::string notFound = "\n File " + device + " could not be found. Try again? y/n > \n";
    const size_t first = screen.output.find(badPath);
    EXPECT_NE(first, std::string::npos) << screen.output;
    EXPECT_NE(screen.output.find(notFound), std::string::npos) << screen.output;
    EXPECT_NE(screen.output.find(badPath, first + 1), std::string::npos) << screen.output;
    EXPECT_EQ(screen.output.find("Warning: file"), std::string::npos) << screen.output;
    EXPECT_EQ(screen.status, 0);

    // A run whose settings name it: nothing asks to overwrite it, and the
    // run fails with the line of a file that cannot be opened.
    Settings combineFrom;
    SetDefaultSettings(combineFrom);
    Assign(combineFrom.combineSources[1], device);
    Settings combineTo = combineFrom;
    Assign(combineTo.combineSources[1], "");
    Assign(combineTo.combineDestination, device);
    const struct {
      Settings settings;
      std::string tail;
    } runs[] = {
        {combineFrom, " 2 lines written to Trial.txt\n\n Could not open " + device +
                          "\n\n Done. Press Enter... "},
        {combineTo, "\n\n Could not create " + device + "\n\n Done. Press Enter... "},
        {SplitSettings(kOverwriteWarn, {device, "+"}),
         ") ocurred while opening " + device +
             "\n\n The run stopped after 0 games; the rest of games.pgn was not written\n"},
    };
    for (const auto& r : runs) {
      dir.Write("Trial01.txt", "one\r\n");
      Preset preset = SaveInDirectory(dir, r.settings);
      RunResult run = RunParvex(dir, {}, "\n\n");
      EXPECT_EQ(run.output.substr(0, preset.start.size()), preset.start);
      EXPECT_TRUE(EndsWith(run.output, r.tail)) << run.output;
      EXPECT_EQ(run.output.find(" exists"), std::string::npos) << run.output;
      EXPECT_EQ(run.status, 1);
    }
  }
}

TEST(HostileInput, AClosedOutputChangesNeitherTheRunNorItsStatus) {
  TempDir dir;
  dir.Write("games.pgn", kGames);
  RunResult run = RunParvex(dir, {"./games.pgn"}, "\n\n", {.closedOutput = true});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(dir.Read("Trial01.txt"), kDestination);
}

// "parvex >&-": the first file the run opens would take the number of the
// standard output, and Combine's report lines would land in its destination.
// On Windows also a parent that gives no standard output at all.
TEST(HostileInput, NoFileOfARunTakesAClosedStandardOutputsPlace) {
  std::vector<RunOptions> starts = {{.closedStreams = {1}}};
  if (kWindows) starts.push_back({.absentStreams = {1}});
  for (const RunOptions& start : starts) {
    SCOPED_TRACE(start.closedStreams.empty() ? "absent" : "closed");
    TempDir dir;
    dir.Write("Trial01.txt", "one\n");
    dir.Write("Trial02.txt", "two\n");
    RunResult run = RunParvex(dir, {}, "\n\n", start);
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(dir.Read("Trial.txt"), "\r\none\r\n\r\ntwo\r\n");
  }
}

// Interrupted while Combine shows its progress: the program is held at a
// console write with its destination open, whatever the machine's speed. A
// name's control characters reach the terminal as "?" on those lines too
// (no Windows name may hold one). On POSIX also by a closed terminal's SIGHUP
// and by SIGQUIT; on Windows by the console's Ctrl-C and Ctrl-Break, which
// end a console program with STATUS_CONTROL_C_EXIT.
TEST(HostileInput, AnInterruptedRunNamesItsIncompleteDestinationAndEndsByTheSignal) {
#if !defined(_WIN32)
  const int interruptions[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};
  // What the runner reads at once, and what it leaves in the pipe.
  const long pipeBytes = sysconf(_SC_PAGESIZE);
#else
  const int interruptions[] = {SIGINT, SIGBREAK};
  const long pipeBytes = 4096;
#endif
  struct Case {
    std::string name;
    std::string shown;
  };
  // Long names make long report lines, and there are more of them than
  // twice the pipe holds.
  std::vector<Case> cases = {{"a-destination-whose-name-fills-most-of-sixty-three-bytes.txt",
                              "a-destination-whose-name-fills-most-of-sixty-three-bytes.txt"}};
  if (!kWindows)
    cases.push_back({"a-name-that-retitles-the-terminal-\x1B]2;owned\x07-and-rings.txt",
                     "a-name-that-retitles-the-terminal-?]2;owned?-and-rings.txt"});
  for (const Case& c : cases) {
    const std::string report = " 16000 lines written to " + c.shown + "\n";
    const int kReports = static_cast<int>(2 * pipeBytes / report.size()) + 64;
    const int kLines = kReports * 16000;
    std::string lines;
    lines.reserve(2 * kLines);
    for (int i = 0; i < kLines; ++i) lines += "x\n";
    std::string whole = "\r\n";
    for (int i = 0; i < kLines; ++i) whole += "x\r\n";
    whole += "\r\ny\r\n";
    for (int interruption : interruptions) {
      SCOPED_TRACE(c.shown + " " + std::to_string(interruption));
      TempDir dir;
      dir.Write("Trial01.txt", lines);
      dir.Write("Trial02.txt", "y\n");
      RunResult run =
          RunParvex(dir, {}, "2 " + c.name + "\n\n\n",
                    {.interruptSignal = interruption, .interruptAfter = " Beginning...\n"});
      EXPECT_TRUE(run.interrupted);
      EXPECT_EQ(run.status, kWindows ? static_cast<int>(0xC000013A) : 128 + interruption);
      const std::string last = "\n Run interrupted: " + c.shown + " is incomplete\n";
      const std::string beginning = " Beginning...\n";
      const size_t start = run.output.find(beginning);
      ASSERT_NE(start, std::string::npos) << run.output;
      std::string progress = run.output.substr(start + beginning.size());
      ASSERT_GE(progress.size(), 1 + last.size()) << progress;
      EXPECT_EQ(progress.substr(progress.size() - last.size()), last) << progress;
      // Between " Beginning..." and the last lines: an empty line and reports only.
      std::string reports = progress.substr(1, progress.size() - 1 - last.size());
      size_t count = reports.size() / report.size();
      EXPECT_GT(count, 0u);
      EXPECT_LT(count, static_cast<size_t>(kReports));
      std::string same;
      for (size_t i = 0; i < count; ++i) same += report;
      EXPECT_EQ(reports, same);
      // The destination holds a part of what the whole run would write: the
      // writer may have finished the first source while the reports waited,
      // but the second source's text is never reached.
      const std::string held = dir.Read(c.name);
      EXPECT_LT(held.size(), whole.size());
      EXPECT_EQ(held, whole.substr(0, held.size()));
    }
  }
}

// Interrupted while its output is full and nobody reads it any more (a
// reader that stopped for good): the report cannot be shown, and the program
// still ends by the signal rather than wait on the reader. Not under
// ThreadSanitizer, which holds a signal back until the thread's write
// returns, and this write never does.
#if !defined(__SANITIZE_THREAD__)
TEST(HostileInput, AnInterruptedRunWhoseOutputIsNoLongerReadEndsByTheSignal) {
  // On Windows the console's Ctrl-C.
  const int interruption = kWindows ? SIGINT : SIGTERM;
  TempDir dir;
  std::string lines;
  for (int i = 0; i < 400 * 16000; ++i) lines += "x\n";
  dir.Write("Trial01.txt", lines);
  dir.Write("Trial02.txt", "y\n");
  RunResult run = RunParvex(dir, {}, "\n\n\n",
                            {.interruptSignal = interruption,
                             .interruptAfter = " Beginning...\n",
                             .outputStopsAtInterruption = true,
                             .timeLimit = 60});
  EXPECT_TRUE(run.interrupted);
  EXPECT_EQ(run.status, kWindows ? static_cast<int>(0xC000013A) : 128 + interruption);
  EXPECT_LT(dir.Read("Trial.txt").size(), lines.size());
}
#endif

#if !defined(_WIN32)
// A signal the program was started with ignored stays ignored: under nohup a
// closed terminal's SIGHUP leaves the run to go on. The signal comes while
// the program waits at a question, and the answer is typed only after it.
TEST(HostileInput, ASignalIgnoredAtTheStartStaysIgnored) {
  struct Case {
    int signal;
    bool ignored;
    std::string typedAfter;
    int status;
    std::string trial02;
  };
  const Case cases[] = {
      {SIGHUP, true, "\n\n", 0, "\r\n[Event \"b\"]\r\n\r\n1. d4 d5 0-1\r\n\r\n"},
      {SIGQUIT, true, "\n\n", 0, "\r\n[Event \"b\"]\r\n\r\n1. d4 d5 0-1\r\n\r\n"},
      // Not ignored, the same signal ends the program at the question.
      {SIGHUP, false, "", 128 + SIGHUP, "old\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "signal " << c.signal << ", ignored " << c.ignored);
    TempDir dir;
    dir.Write("games.pgn", kGames);
    dir.Write("Trial02.txt", "old\r\n");
    Settings s = SplitSettings(kOverwriteWarn, {"Trial01.txt", "+"});
    s.gamesPerFile = 1;
    Preset preset = SaveInDirectory(dir, s);
    ProgramRequest request;
    request.binary = ParvexBinary();
    request.directory = dir.path;
    request.input = "\n";
    request.mergeErrors = true;
    if (c.ignored) request.ignoredSignals = {c.signal};
    const std::string question = " Press Enter to overwrite (or type c to cancel) > ";
    request.signalAtPrompt = ProgramRequest::SignalAtPrompt{question, c.signal, c.typedAfter};
    ProgramRun run = RunProgram(request);
    EXPECT_EQ(run.status, c.status) << run.output;
    EXPECT_NE(run.output.find(" Completed writing 1 games to Trial01.txt\n"), std::string::npos);
    EXPECT_EQ(run.output.find("Run interrupted"), std::string::npos) << run.output;
    EXPECT_EQ(dir.Read("Trial02.txt"), c.trial02);
  }
}
#endif

TEST(HostileInput, AGamesCountNoScreenGivesIsReplacedByTheDefault) {
  for (int16_t damaged : {0, -1, -32768, 16001, 32767}) {
    TempDir dir;
    dir.Write("games.pgn", kGames);
    Settings s = SplitSettings(kOverwriteWarn, {"Trial01.txt", "+"});
    s.gamesPerFile = damaged;
    Preset preset = SaveInDirectory(dir, s);
    RunResult run = RunParvex(dir, {}, "\n\n");
    EXPECT_NE(run.output.find("Games per file 4 : 200\n"), std::string::npos) << damaged;
    EXPECT_NE(run.output.find(" Completed writing 2 games to Trial01.txt\n"), std::string::npos)
        << damaged;
    EXPECT_EQ(run.status, 0);
  }
}

TEST(HostileInput, ARunThatRunsOutOfNamesSaysHowFarItGot) {
  // One game per file: Trial01 to Trial99, Trial**, then ~PXGm01 to ~PXGm99 and
  // ~PXGm**; the next name, ~PXGm01.txt again, was written in this run. No
  // warning: "Trial**.txt" matches the files written before it as a pattern.
  // On Windows no name may hold "*": the run stops at Trial**.txt.
  TempDir dir;
  std::string source;
  for (int k = 1; k <= 205; ++k) source += "[Game " + std::to_string(k) + "]\n1. e4 1-0\n";
  dir.Write("games.pgn", source);
  Settings s = SplitSettings(kOverwriteNoWarning, {"Trial01.txt", "+"});
  s.gamesPerFile = 1;
  Preset preset = SaveInDirectory(dir, s);
  RunResult run = RunParvex(dir, {}, "\n\n");
  const std::string posixEnd =
      " Completed writing 1 games to ~PXGm**.txt\n\n ~PXGm01.txt is not opened: it was written "
      "earlier in this run\n\n The run stopped after 200 games; the rest of games.pgn was not "
      "written\n";
  const std::string windowsEnd =
      " Completed writing 1 games to Trial99.txt\n\n A write error (123) ocurred while opening "
      "Trial**.txt\n\n The run stopped after 99 games; the rest of games.pgn was not written\n";
  EXPECT_TRUE(EndsWith(run.output, kWindows ? windowsEnd : posixEnd))
      << run.output.substr(run.output.size() - 300);
  EXPECT_EQ(run.output.find("Total games written"), std::string::npos);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(
      dir.Read(kWindows ? "Trial99.txt" : "~PXGm01.txt"),
      kWindows ? "\r\n[Game 99]\r\n1. e4 1-0\r\n\r\n" : "\r\n[Game 101]\r\n1. e4 1-0\r\n\r\n");
}

}  // namespace
