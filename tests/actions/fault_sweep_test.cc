// Every file call an action makes fails in its turn: for each action and
// each kind of raw call (on its sources, on its destinations, or, for the
// identity of a console stream, on the console), the first such call fails,
// then, in a fresh run, the second, and so on until a run no longer makes
// that many. Each run must report the failure and fail; sources and the old
// text of appended destinations keep every byte; each destination holds
// exactly the whole games or lines reported for it, unless a failure line
// names it, and then still a prefix of what it would hold. A source's failed
// close and a refused reservation of disk space lose nothing and may pass
// unreported. A failed directory query or identity has no result code and
// answers as for an entry that is not there: a run may cope with that, and
// then shows and writes exactly what a clean run does.
//
// Each is run as the screen runs its settings and, again, as the command
// line runs the same action from its options.
//
// The sources are plain, or compressed of each kind the build decodes (their
// reads failing in their turn). The sources are about 2.5 MiB and the program's own mebibyte
// buffers are used, so the read-ahead and write-behind threads are at work; every run is made a
// second time with one processor only, where they are not.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <vector>

#include "actions/split/split.h"
#include "driver/options.h"
#include "driver/program.h"
#include "settings/settings.h"
#include "support/faulty_files.h"
#include "support/harness.h"
#include "support/packing.h"
#include "support/sweep.h"

namespace {

enum class Action { kSplitNew, kSplitOverwrite, kSplitAppend, kCombine, kCustomSplit };

struct Kind {
  RawCall call;
  bool ofSources;    // the calls on the sources; otherwise those on the destinations
  int packing = -1;  // the sources compressed, as AllPackings()[packing] (-1: plain)
};

const char* ActionName(Action a) {
  switch (a) {
    case Action::kSplitNew:
      return "SplitNew";
    case Action::kSplitOverwrite:
      return "SplitOverwrite";
    case Action::kSplitAppend:
      return "SplitAppend";
    case Action::kCombine:
      return "Combine";
    case Action::kCustomSplit:
      return "CustomSplit";
  }
  return "";
}

const char* CallName(RawCall c) {
  switch (c) {
    case RawCall::kOpen:
      return "Open";
    case RawCall::kRead:
      return "Read";
    case RawCall::kReadAt:
      return "ReadAt";
    case RawCall::kSize:
      return "Size";
    case RawCall::kWrite:
      return "Write";
    case RawCall::kTruncate:
      return "Truncate";
    case RawCall::kClose:
      return "Close";
    case RawCall::kReserve:
      return "Reserve";
    case RawCall::kSync:
      return "Sync";
    case RawCall::kResolve:
      return "Resolve";
    case RawCall::kReplace:
      return "Replace";
    case RawCall::kRemove:
      return "Remove";
    case RawCall::kFindOrdinary:
      return "FindOrdinary";
    case RawCall::kIsOrdinary:
      return "IsOrdinary";
    case RawCall::kKind:
      return "Kind";
    case RawCall::kIdentity:
      return "Identity";
    case RawCall::kIdentityOfOpen:
      return "IdentityOfOpen";
    case RawCall::kIdentityOfStream:
      return "IdentityOfStream";
  }
  return "";
}

// How GoogleTest shows a case's parameters, as in its name.
void PrintTo(Action a, std::ostream* os) {
  *os << ActionName(a);
}
std::string PackingPart(const Kind& k) {
  return k.packing < 0 ? "" : PackingName(AllPackings()[k.packing]);
}
const char* FilesName(const Kind& k) {
  if (k.call == RawCall::kIdentityOfStream) return "Console";
  return k.ofSources ? "Source" : "Destination";
}
void PrintTo(const Kind& k, std::ostream* os) {
  *os << PackingPart(k) << FilesName(k) << CallName(k.call);
}

// The directory queries and identities, which give no result code.
bool IsQuery(RawCall c) {
  return c == RawCall::kFindOrdinary || c == RawCall::kIsOrdinary || c == RawCall::kKind ||
         c == RawCall::kIdentity || c == RawCall::kIdentityOfOpen ||
         c == RawCall::kIdentityOfStream;
}

bool IsSplit(Action a) {
  return a == Action::kSplitNew || a == Action::kSplitOverwrite || a == Action::kSplitAppend;
}

// A sweep scenario, with the same run given as a command line.
struct Scenario : SweepScenario {
  std::vector<std::string> args;
};

// About `bytes` of games, with lines of either end and blanks to normalize;
// `games` gets each game as a destination holds it.
std::string Games(size_t bytes, std::vector<std::string>& games) {
  std::string source;
  for (int i = 1; source.size() < bytes; ++i) {
    const char* end = i % 7 == 0 ? "\n" : "\r\n";
    std::string result = i % 3 == 0 ? "1/2-1/2" : i % 3 == 1 ? "1-0" : "0-1";
    std::string moves = "1.e4 e5 2.Nf3 Nc6 3.Bb5 a6 {game " + std::to_string(i) + "} " + result;
    std::string tags = "[Event \"Sweep " + std::to_string(i) + "\"]";
    std::string spaced = i % 5 == 0 ? "  1.e4  e5\t2.Nf3 Nc6 3.Bb5 a6 {game " + std::to_string(i) +
                                          "}   " + result + " "
                                    : moves;
    source += tags + end + end + spaced + end + end;
    games.push_back(tags + "\r\n\r\n" + moves + "\r\n\r\n");
  }
  return source;
}

// About `bytes` of text lines, with single empty lines among them; `lines`
// gets the destination's lines of it: the empty line on top, then each line.
std::string Lines(size_t bytes, const std::string& tag, std::vector<std::string>& lines) {
  std::string source;
  lines.push_back("\r\n");
  for (int i = 1; source.size() < bytes; ++i) {
    std::string line = i % 10 == 5 ? "" : tag + " line " + std::to_string(i) + " of the sweep";
    source += line + (i % 4 == 0 ? "\n" : "\r\n");
    lines.push_back(line + "\r\n");
  }
  return source;
}

Scenario MakeScenario(Action action, const TempDir& dir) {
  Scenario s;
  constexpr size_t kSource = (5 << 20) / 2;
  if (IsSplit(action)) {
    uint8_t option = action == Action::kSplitAppend ? kAppendNoWarning : kOverwriteNoWarning;
    s.settings = ActionSettings(dir, kSplit, {"games.pgn"}, {"D1.pgn", "+"});
    s.settings.outputOption = option;
    std::vector<std::string> games;
    s.sources["games.pgn"] = Games(kSource, games);
    // Three destinations, the first two of more than a mebibyte, so that
    // their writes are handed on while their games are read.
    const size_t kGamesPerFile = std::min<size_t>(kMostGamesPerFile, games.size() * 9 / 20 + 1);
    s.settings.gamesPerFile = static_cast<int16_t>(kGamesPerFile);
    // New destinations are made without an option, which refuses none of them.
    s.args = {"--split=" + std::to_string(kGamesPerFile), "-o", dir.Path("D1.pgn")};
    if (action == Action::kSplitOverwrite) s.args.push_back("--overwrite");
    if (action == Action::kSplitAppend) s.args.push_back("--append");
    s.args.push_back(dir.Path("games.pgn"));
    s.leading = "\r\n";
    for (size_t first = 0, k = 1; first < games.size(); first += kGamesPerFile, ++k) {
      std::string name = "D" + std::to_string(k) + ".pgn";
      s.destinations.push_back(name);
      size_t last = std::min(games.size(), first + kGamesPerFile);
      s.units[name].assign(games.begin() + first, games.begin() + last);
      if (action == Action::kSplitOverwrite) s.before[name] = "old " + name + "\r\n";
      if (action == Action::kSplitAppend) {
        s.before[name] = "old\r\n" + name + "\r\n\x1a";
        s.head[name] = "old\r\n" + name + "\r\n";
      }
    }
    // The empty line after the last game is read by one more batch, of no game.
    if (games.size() % kGamesPerFile == 0) {
      std::string name = "D" + std::to_string(s.destinations.size() + 1) + ".pgn";
      s.destinations.push_back(name);
      s.units[name];
    }
  } else if (action == Action::kCombine) {
    // Appended to, after its old text is cut at the end mark.
    s.settings = ActionSettings(dir, kCombine, {"S1.txt", "S2.txt"}, {"Out.txt"});
    s.settings.outputOption = kAppendNoWarning;
    std::vector<std::string>& lines = s.units["Out.txt"];
    s.sources["S1.txt"] = Lines(kSource * 3 / 5, "first", lines);
    s.sources["S2.txt"] = Lines(kSource * 2 / 5, "second", lines);
    s.args = {"-c", "-a", "-o", dir.Path("Out.txt"), dir.Path("S1.txt"), dir.Path("S2.txt")};
    s.destinations = {"Out.txt"};
    s.before["Out.txt"] = "old\r\ntext\r\n\x1a\x1a";
    s.head["Out.txt"] = "old\r\ntext\r\n";
  } else {
    // Five pieces, the third of more than a mebibyte. The first, second and
    // fourth destinations exist and are overwritten after the question, so
    // each is opened once the file before is closed; the third and fifth are
    // new, and opened while the piece before is still being written.
    s.settings = ActionSettings(dir, kCustomSplit, {"book.txt"}, {"P1.txt", "+"});
    s.settings.outputOption = kOverwriteWarn;
    s.answers = "\n\n\n";
    std::string source;
    for (int k = 1; k <= 5; ++k) {
      std::string name = "P" + std::to_string(k) + ".txt";
      if (k > 1) source += "<<\r\n";
      source +=
          Lines(k == 3 ? kSource / 2 : kSource / 8, "piece " + std::to_string(k), s.units[name]);
      s.destinations.push_back(name);
      if (k != 3 && k != 5) s.before[name] = "old " + name + "\r\n";
    }
    s.sources["book.txt"] = source;
    // No question here: the existing destinations are overwritten as asked.
    s.args = {"--custom-split", "-f", "-o", dir.Path("P1.txt"), dir.Path("book.txt")};
  }
  return s;
}

// Split ends the program when its source or a destination cannot be opened:
// the runs of the kinds of calls that opening makes are made in a child (a
// destination's truncate may also come at its close, and its run returns).
bool EndsTheProgram(Action action, Kind kind) {
  if (!IsSplit(action)) return false;
  // A source without its identity is refused as one that cannot be opened.
  if (kind.ofSources) return kind.call == RawCall::kOpen || kind.call == RawCall::kIdentityOfOpen;
  return kind.call == RawCall::kOpen || kind.call == RawCall::kSize ||
         kind.call == RawCall::kReadAt || kind.call == RawCall::kTruncate;
}

struct Outcome {
  int status = -1;
  std::string transcript;
};

// Gives the death test's standard error to the test.
class Capture : public testing::MatcherInterface<const std::string&> {
 public:
  explicit Capture(std::string* into) : into_(into) {}
  bool MatchAndExplain(const std::string& text, testing::MatchResultListener*) const override {
    *into_ = text;
    return true;
  }
  void DescribeTo(std::ostream* os) const override { *os << "anything"; }

 private:
  std::string* into_;
};

// The run as the screen's settings ask for it, or as the command line does
// (on a console that asks nothing).
bool RunScenario(Console& console, const Scenario& s, bool commandLine) {
  if (!commandLine) return RunChosenAction(console, s.settings);
  const ParsedOptions options = ParseOptions(CommandLine{s.args});
  EXPECT_TRUE(options.commandLineRun);
  console.asksNothing = true;
  return RunRequestedAction(console, options.request);
}

// One run with the `nth` call of `kind` failing (0: none fails); `calls`
// gives how many such calls the run made (not known for a run in a child).
Outcome RunOnce(const TempDir& dir, const Scenario& s, Action action, Kind kind, int nth,
                int* calls, bool commandLine) {
  PrepareScenario(dir, s);
  FaultyFiles faults;
  std::function<bool(const std::string&)> which = [&dir, &s, kind](const std::string& path) {
    for (const auto& [name, bytes] : s.sources)
      if (path == dir.Path(name)) return kind.ofSources;
    return !kind.ofSources && path.rfind(dir.path, 0) == 0;
  };
  int error = kind.call == RawCall::kWrite ? kDiskFullError : kReadFaultError;
  faults.FailNthCall(which, kind.call, nth, error);
  Outcome outcome;
  if (nth > 0 && EndsTheProgram(action, kind)) {
    EXPECT_EXIT(
        {
          Console console = ScriptedConsole(commandLine ? "" : s.answers);
          console.out = StandardErrorHandle();
          bool succeeded = RunScenario(console, s, commandLine);
          ConsoleFlush(console);
          std::_Exit(succeeded ? 0 : 1);  // a failed run that returns ends with the same status
        },
        testing::ExitedWithCode(1),
        testing::Matcher<const std::string&>(new Capture(&outcome.transcript)));
    outcome.status = 1;
    outcome.transcript = WithoutCarriageReturns(outcome.transcript);
  } else {
    Console console = ScriptedConsole(commandLine ? "" : s.answers);
    outcome.status = RunScenario(console, s, commandLine) ? 0 : 1;
    outcome.transcript = console.output;
    if (calls != nullptr) *calls = faults.CallsCounted();
  }
  return outcome;
}

bool IsFailureLine(const std::string& line) {
  return line.find(" error (") != std::string::npos ||
         line.find("Could not") != std::string::npos ||
         line.find("Terminating Error") != std::string::npos;
}

// What a run that did not fail gives: every destination whole, and its total.
void ExpectCleanRun(const TempDir& dir, const Scenario& s, const Outcome& run) {
  EXPECT_EQ(run.status, 0) << run.transcript.substr(0, 2000);
  for (const std::string& name : s.destinations) {
    EXPECT_TRUE(SameBytes(dir.Read(name), WrittenText(s, name))) << name;
  }
  if (s.settings.action == kSplit) {
    size_t total = 0;
    for (const auto& [name, units] : s.units) total += units.size();
    EXPECT_NE(run.transcript.find(" Total games written: " + std::to_string(total)),
              std::string::npos)
        << run.transcript;
  }
  std::istringstream in(run.transcript);
  for (std::string line; std::getline(in, line);) EXPECT_FALSE(IsFailureLine(line)) << line;
}

// The promises of a run whose `nth` call failed.
void ExpectFailedRun(const TempDir& dir, const Scenario& s, const Outcome& run) {
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.transcript.find("Total games written"), std::string::npos);
  std::map<std::string, size_t> reported;
  std::vector<std::string> failures;
  std::istringstream in(run.transcript);
  for (std::string line; std::getline(in, line);) {
    std::string name;
    size_t count = 0;
    if (ReportLine(line, name, count)) reported[name] += count;
    if (IsFailureLine(line)) failures.push_back(line);
  }
  EXPECT_FALSE(failures.empty()) << "no failure reported";
  std::set<std::string> named;
  for (const std::string& name : s.destinations)
    for (const std::string& line : failures)
      if (line.find(dir.Path(name)) != std::string::npos) named.insert(dir.Path(name));
  ExpectFilesKept(dir, s, named, reported, true);
}

class FaultSweep : public testing::TestWithParam<std::tuple<Action, Kind>> {};
class CommandLineFaultSweep : public FaultSweep {};

// The destinations' bytes after a run (absent files left out).
std::map<std::string, std::string> DestinationBytes(const TempDir& dir, const Scenario& s) {
  std::map<std::string, std::string> bytes;
  for (const std::string& name : s.destinations)
    if (dir.Exists(name)) bytes[name] = dir.Read(name);
  return bytes;
}

// Each run is made with threads and then on one processor, where every step
// waits for the one before: both must keep the promises, and give the same
// console and the same files, so that the threads change nothing of what is
// seen, wherever a failure falls.
void SweepEachCall(Action action, Kind kind, bool commandLine) {
  TempDir dir;
  Scenario s = MakeScenario(action, dir);
  // Compressed sources: the decoders' reads fail in their turn, and the
  // destinations hold what the text gives.
  if (kind.packing >= 0)
    for (auto& [name, bytes] : s.sources) bytes = Pack(AllPackings()[kind.packing], bytes);
  ASSERT_LE(s.destinations.size(), 5u);
  int calls = 0, callsInPlace = 0;
  const Outcome clean = RunOnce(dir, s, action, kind, 0, &calls, commandLine);
  ExpectCleanRun(dir, s, clean);
  {
    OneProcessor one;
    ExpectCleanRun(dir, s, RunOnce(dir, s, action, kind, 0, &callsInPlace, commandLine));
  }
  EXPECT_EQ(calls, callsInPlace) << "the clean runs made different calls";
  for (int nth = 1; nth <= calls; ++nth) {
    SCOPED_TRACE(testing::Message() << "call " << nth << " of " << calls << " fails");
    Outcome runs[2];
    std::map<std::string, std::string> files[2];
    OnBothIoPaths([&](bool oneProcessor) {
      int made = 0;
      Outcome& run = runs[oneProcessor];
      run = RunOnce(dir, s, action, kind, nth, &made, commandLine);
      files[oneProcessor] = DestinationBytes(dir, s);
      // A source's failed close and a refused reservation of space lose
      // nothing, and pass unreported.
      if ((kind.ofSources && kind.call == RawCall::kClose) || kind.call == RawCall::kReserve) {
        ExpectCleanRun(dir, s, run);
        return;
      }
      // A failed query answers as for an entry that is not there: a run that
      // copes with that shows and writes all that a clean run does.
      if (IsQuery(kind.call) && run.status == 0) {
        ExpectCleanRun(dir, s, run);
        EXPECT_EQ(run.transcript, clean.transcript);
        return;
      }
      ExpectFailedRun(dir, s, run);
      if (!EndsTheProgram(action, kind)) {
        EXPECT_GE(made, nth) << "the run changed before the failure";
      }
    });
    EXPECT_EQ(runs[0].status, runs[1].status);
    EXPECT_EQ(runs[0].transcript, runs[1].transcript);
    EXPECT_TRUE(files[0] == files[1]) << "the threads left other files";
  }
}

TEST_P(FaultSweep, EachCallFailsInItsTurn) {
  SweepEachCall(std::get<0>(GetParam()), std::get<1>(GetParam()), false);
}

TEST_P(CommandLineFaultSweep, EachCallFailsInItsTurn) {
  SweepEachCall(std::get<0>(GetParam()), std::get<1>(GetParam()), true);
}

std::string CaseName(const testing::TestParamInfo<std::tuple<Action, Kind>>& info) {
  const auto& [action, kind] = info.param;
  return std::string(ActionName(action)) + PackingPart(kind) + FilesName(kind) +
         CallName(kind.call);
}

std::vector<Kind> AllKinds() {
  std::vector<Kind> kinds;
  for (bool ofSources : {true, false})
    for (RawCall call :
         {RawCall::kOpen, RawCall::kRead, RawCall::kReadAt, RawCall::kSize, RawCall::kWrite,
          RawCall::kTruncate, RawCall::kClose, RawCall::kReserve, RawCall::kFindOrdinary,
          RawCall::kIsOrdinary, RawCall::kKind, RawCall::kIdentity, RawCall::kIdentityOfOpen})
      kinds.push_back({call, ofSources});
  kinds.push_back({RawCall::kIdentityOfStream, false});  // the console's streams have no name
  for (int packing = 0; packing < static_cast<int>(AllPackings().size()); ++packing)
    kinds.push_back({RawCall::kRead, true, packing});
  return kinds;
}

const auto kEveryCase =
    testing::Combine(testing::Values(Action::kSplitNew, Action::kSplitOverwrite,
                                     Action::kSplitAppend, Action::kCombine, Action::kCustomSplit),
                     testing::ValuesIn(AllKinds()));
INSTANTIATE_TEST_SUITE_P(Actions, FaultSweep, kEveryCase, CaseName);
INSTANTIATE_TEST_SUITE_P(Actions, CommandLineFaultSweep, kEveryCase, CaseName);

}  // namespace
