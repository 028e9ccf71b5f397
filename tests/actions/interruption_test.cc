// An interrupted run, in a death test's child: the fault double raises the
// signal in the middle of a source read or a destination write, so every run
// is interrupted at the same point. The child reports on standard error what
// a user would see.
#include "platform/interruption.h"

#include <gtest/gtest.h>
#if !defined(_WIN32)
#include <sys/resource.h>
#endif

#include <csignal>
#include <functional>
#include <vector>

#include "actions/combine/combine.h"
#include "actions/custom_split/custom_split.h"
#include "actions/split/split.h"
#include "driver/options.h"
#include "screen/screen_request.h"
#include "settings/settings.h"
#include "settings/settings_file.h"
#include "support/faulty_files.h"
#include "support/harness.h"
#include "text/write_behind.h"

#if !defined(_WIN32)

namespace {

std::string Game(int i) {
  return "[Event \"g" + std::to_string(i) + "\"]\r\n\r\n1.e4 e5 1-0\r\n\r\n";
}

// Custom Split of pieces.txt into p1.txt, p2.txt and p3.txt at the default signal, "<<".
Settings PiecesSettings(const TempDir& dir) {
  return ActionSettings(dir, kCustomSplit, {"pieces.txt"}, {"p1.txt", "p2.txt", "p3.txt"});
}

// In a death test's child: a signal that dumps core (SIGQUIT) leaves no core
// file behind.
void DumpNoCore() {
  rlimit none{};
  setrlimit(RLIMIT_CORE, &none);
}

// Runs the action with the file at `path` given `fault`, which raises the
// signal; dies, never returns.
void RunInterrupted(const std::function<bool(Console&)>& action, const std::string& path,
                    const FileFault& fault) {
  DumpNoCore();
  Console console = ScriptedConsole("");
  console.out = StandardErrorHandle();  // a death test sees standard error
  CatchInterruptions(console);
  FaultyFiles files;
  files.fileSystem = RawFileSystem::kXfs;  // where large files reserve space
  files.Fail(path, fault);
  action(console);
}

TEST(InterruptedRunDeathTest, NamesEachDestinationNotYetWholeAndEndsByTheSignal) {
  TempDir dir;
  std::string games;
  for (int i = 1; i <= 3; ++i) games += Game(i);
  dir.Write("games.pgn", games);
  dir.Write("one.txt", "first\r\n");
  dir.Write("two.txt", "second line\r\nthird line\r\n");
  std::string big;
  for (int i = 0; i < 2400; ++i) big += std::string(998, 'a' + i % 26) + "\r\n";
  dir.Write("big.txt", big);
  dir.Write("pieces.txt", "one\n<<\ntwo\n<<\nthree\n");
  for (const char* name : {"p1.txt", "p2.txt", "p3.txt"}) dir.Write(name, "old\r\n");
  Settings split = ActionSettings(dir, kSplit, {"games.pgn"}, {"a01.txt", "+"});
  split.gamesPerFile = 1;
  const Settings pieces = PiecesSettings(dir);
  const Settings combine = ActionSettings(dir, kCombine, {"one.txt", "two.txt"}, {"all.txt"}),
                 combineBig = ActionSettings(dir, kCombine, {"one.txt", "big.txt"}, {"all.txt"});
  auto runSplit = [&split](Console& c) { return RunSplit(c, ScreenRunRequest(split)); };
  auto runCombine = [&combine](Console& c) { return RunCombine(c, ScreenRunRequest(combine)); };
  auto runCombineBig = [&combineBig](Console& c) {
    return RunCombine(c, ScreenRunRequest(combineBig));
  };
  auto runPieces = [&pieces](Console& c) { return RunCustomSplit(c, ScreenRunRequest(pieces)); };
  const std::string a01 = dir.Path("a01.txt"), a02 = dir.Path("a02.txt");
  // The same Split as the command line asks for it.
  const RunRequest splitFromOptions =
      ParseOptions(CommandLine{{"-s1", "-o", a01, "-f", dir.Path("games.pgn")}}).request;
  auto runSplitFromOptions = [&splitFromOptions](Console& c) {
    c.asksNothing = true;
    return RunSplit(c, splitFromOptions);
  };
  struct Case {
    const char* what;
    std::function<bool(Console&)> action;
    std::string source;
    long long readAfter;
    size_t readPiece;  // 0: whole reads of a mebibyte, the next one read ahead on a thread
    int signal;
    std::string console;  // all it shows
  };
  const Case cases[] = {
      {"Split by SIGTERM", runSplit, dir.Path("games.pgn"), 20, 16, SIGTERM,
       "\n Run interrupted: " + a01 + " is incomplete\n"},
      // The first destination is named until its completion line is out,
      // which waits for its close: the run goes on to the second without
      // waiting, and has not looked yet. The second is not opened yet.
      {"Split in its second destination", runSplit, dir.Path("games.pgn"),
       static_cast<long long>(Game(1).size() + 20), 16, SIGINT,
       "\n Run interrupted: " + a01 + " is incomplete\n"},
      // Going on to the third, the run waits for the first's close: it is
      // whole and reported, and the second is named.
      {"Split in its third destination: the first is whole", runSplit, dir.Path("games.pgn"),
       static_cast<long long>(2 * Game(1).size() + 20), 16, SIGINT,
       " Completed writing 1 games to " + a01 + "\n\n Run interrupted: " + a02 +
           " is incomplete\n"},
      {"Split from options in its third destination", runSplitFromOptions, dir.Path("games.pgn"),
       static_cast<long long>(2 * Game(1).size() + 20), 16, SIGINT,
       " Completed writing 1 games to " + a01 + "\n\n Run interrupted: " + a02 +
           " is incomplete\n"},
      {"Split before any destination is opened", runSplit, dir.Path("games.pgn"), 0, 16, SIGINT,
       ""},
      {"Combine in its second source", runCombine, dir.Path("two.txt"), 16, 16, SIGINT,
       "\n 2 lines written to " + dir.Path("all.txt") +
           "\n\n Run interrupted: " + dir.Path("all.txt") + " is incomplete\n"},
      // The signal comes on the thread that reads ahead, while the writer's
      // own thread may be writing.
      {"Combine in its third mebibyte", runCombineBig, dir.Path("big.txt"), 2 << 20, 0, SIGINT,
       "\n 2 lines written to " + dir.Path("all.txt") +
           "\n\n Run interrupted: " + dir.Path("all.txt") + " is incomplete\n"},
      // In the third piece: the second piece's file is written whole, but
      // until its report is out it is named; the third is not opened yet.
      {"Custom Split in its third piece", runPieces, dir.Path("pieces.txt"), 16, 16, SIGINT,
       "\n 2 lines written to " + dir.Path("p1.txt") +
           "\n\n Run interrupted: " + dir.Path("p2.txt") + " is incomplete\n"},
  };
  OnBothIoPaths([&](bool) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.what);
      EXPECT_EXIT(
          RunInterrupted(c.action, c.source,
                         {.readAfter = c.readAfter, .signal = c.signal, .readPiece = c.readPiece}),
          testing::KilledBySignal(c.signal), "^" + LiteralPattern(c.console) + "$");
    }
  });
  // What Split left when interrupted in its third destination: the first
  // whole, the second at most whole, the third not opened.
  EXPECT_EQ(dir.Read("a01.txt"), "\r\n" + Game(1));
  EXPECT_TRUE(("\r\n" + Game(2)).starts_with(dir.Read("a02.txt")));
  EXPECT_FALSE(dir.Exists("a03.txt"));
  EXPECT_EQ(dir.Read("p3.txt"), "old\r\n");
}

// Each open destination is cut to what was written to it: the space reserved
// ahead of the writes (some mebibytes, which its size does not show) is
// given back. The signal comes at a write of the destination, after the
// reservation for it (the files are said to be on xfs, where a file past
// kReserveFrom reserves); on a thread of the writer's own unless on one processor.
// Also by a closed terminal's SIGHUP and by SIGQUIT.
TEST(InterruptedRunDeathTest, GivesBackTheSpaceReservedPastEachOpenDestination) {
  TempDir dir;
  dir.Write("one.txt", "first\r\n");
  std::string big;
  // Long lines, fewer than make a report line of their own.
  for (int i = 0; big.size() < kReserveFrom + (3 << 20); ++i)
    big += std::string(9998, 'a' + i % 26) + "\r\n";
  dir.Write("big.txt", big);
  // The first piece's file is the one left by the change of file, still open.
  dir.Write("pieces.txt", big + "<<\r\ntwo\r\n");
  const Settings combine = ActionSettings(dir, kCombine, {"one.txt", "big.txt"}, {"all.txt"}),
                 pieces = PiecesSettings(dir);
  auto runCombine = [&combine](Console& c) { return RunCombine(c, ScreenRunRequest(combine)); };
  auto runPieces = [&pieces](Console& c) { return RunCustomSplit(c, ScreenRunRequest(pieces)); };
  constexpr long long kWritten = kReserveFrom + (512 << 10);  // before the signal
  struct Case {
    const char* what;
    std::function<bool(Console&)> action;
    std::string destination;
    int signal;
    std::string console;
    std::string whole;  // what the destination holds after a whole run
  };
  const Case cases[] = {
      {"Combine by SIGHUP", runCombine, "all.txt", SIGHUP,
       "\n 2 lines written to " + dir.Path("all.txt") +
           "\n\n Run interrupted: " + dir.Path("all.txt") + " is incomplete\n",
       "\r\nfirst\r\n\r\n" + big},
      {"Custom Split by SIGQUIT", runPieces, "p1.txt", SIGQUIT,
       "\n\n Run interrupted: " + dir.Path("p1.txt") + " is incomplete\n", "\r\n" + big},
  };
  OnBothIoPaths([&](bool) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.what);
      EXPECT_EXIT(RunInterrupted(c.action, dir.Path(c.destination),
                                 {.writeAfter = kWritten, .signal = c.signal}),
                  testing::KilledBySignal(c.signal), "^" + LiteralPattern(c.console) + "$");
      EXPECT_EQ(dir.Read(c.destination), c.whole.substr(0, kWritten));
      // What a file of that size takes, but for the odd block of the file
      // system's own: the reservation reached past 2 MiB.
      EXPECT_LE(AllocatedBytes(dir.Path(c.destination)), kWritten + (64 << 10));
    }
  });
}

// Whatever the interruption, the save is left undone.
TEST(InterruptedRunDeathTest, AnInterruptedSaveLeavesTheOldSettingsFileAndNoWorkFile) {
  for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(signal);
    TempDir dir;
    dir.Write("Parvex.INI", "old\r\n");
    Settings settings;
    SetDefaultSettings(settings);
    CompactSettings(settings);
    EXPECT_EXIT(
        {
          DumpNoCore();
          Console console = ScriptedConsole("");
          console.out = StandardErrorHandle();
          CatchInterruptions(console);
          // The work file's write is where the save is interrupted.
          FaultyFiles files;
          FileFault fault;
          fault.writeAfter = 0;
          fault.signal = signal;
          files.FailWhere(
              [](const std::string& path) { return path.find(".Parvex.INI.") != path.npos; },
              fault);
          SaveSettings(dir.Path("Parvex.INI"), settings);
        },
        testing::KilledBySignal(signal), "^$");
    EXPECT_EQ(dir.List(), std::vector<std::string>{"Parvex.INI"});
    EXPECT_EQ(dir.Read("Parvex.INI"), "old\r\n");
  }
}

}  // namespace

#endif
