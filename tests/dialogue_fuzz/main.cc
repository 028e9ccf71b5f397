// The dialogue fuzzer: runs the real parvex program on generated cases and
// reports every run that breaks a promise (see check.h), as its typed bytes,
// its settings file in hex and a case file that the tests can replay.
//
//   dialogue_fuzz [--seed N] [--runs N] [--time SECONDS] [--jobs N]
//                 [--timeout SECONDS] [--binary PATH] [--out DIR]
//                 [--special-files] [--closed-output] [--interrupt]
//                 [--minimize-time SECONDS] [--quiet]
//   dialogue_fuzz --replay CASE...
//   dialogue_fuzz --print N [--seed N] ...   (the case of run N, not run)
//   dialogue_fuzz --write-cases DIR --runs N ...  (the cases of runs 0..N-1)
//
// Runs are numbered from 0; run N of a seed is always the same case. The
// first runs start without a settings file, and the settings files they leave
// are what later runs load, intact or damaged.
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <sstream>
#include <thread>

#include "dialogue_fuzz/case.h"
#include "dialogue_fuzz/check.h"
#include "dialogue_fuzz/generate.h"
#include "dialogue_fuzz/scratch.h"

namespace {

// Turns options into one of four modes: replaying case files, printing one case, writing many
// cases, or fuzzing. Fuzzing goes in two stages with a join between them: worker threads finish
// the runs below this number with an empty pool, main then fills the pool from what they saved,
// and the remaining runs draw on it. Workers share counters, and the first failing case of each
// verdict kind, under one mutex. After the last join, a single thread reduces those cases, writes
// them out and sets the exit status.
constexpr uint64_t kPoolRuns = 48;

// Set by Ctrl-C or SIGTERM: no new runs start, and the summary follows.
volatile sig_atomic_t stopRequested = 0;

// Only sets a flag, since little else is allowed inside a signal handler. Workers look at it
// before each new run and Minimize before each trial, so a run already under way is finished
// first.
void RequestStop(int) {
  stopRequested = 1;
}

// When several modes are asked for, main takes replay first, then print, then writeCases, and
// fuzzes only if none of them is set.
struct Options {
  uint64_t seed = 0;
  bool seedGiven = false;
  uint64_t runs = 0;  // 0: as many as the time allows
  double time = 0;    // 0: no limit
  unsigned jobs = 2;
  double timeout = 10;
  double minimizeTime = 30;
  std::string binary = PARVEX_BINARY;
  std::string out = "dialogue-fuzz-failures";
  std::vector<std::string> replay;
  std::optional<uint64_t> print;
  std::string writeCases;  // set: the cases of the runs are written there, not run
  bool quiet = false;
  bool show = false;  // replay: print what the program wrote
  GeneratorOptions generator;
};

const char* kUsage =
    "usage: dialogue_fuzz [--seed N] [--runs N] [--time SECONDS] [--jobs N]\n"
    "                     [--timeout SECONDS] [--binary PATH] [--out DIR]\n"
    "                     [--special-files] [--closed-output] [--interrupt]\n"
    "                     [--minimize-time SECONDS] [--quiet]\n"
    "       dialogue_fuzz [--show] --replay CASE...\n"
    "       dialogue_fuzz --print N [--seed N] [generator options]\n"
    "       dialogue_fuzz --write-cases DIR --runs N [--seed N] [generator options]\n"
    "--seed N       the cases to make (a new seed, printed, when not given)\n"
    "--runs N       how many runs (1000 when neither this nor --time is given)\n"
    "--time S       stop starting runs after S seconds\n"
    "--jobs N       runs at the same time (2)\n"
    "--timeout S    a run that takes longer is killed and reported (10)\n"
    "--binary PATH  the program to run (the parvex built beside this fuzzer)\n"
    "--out DIR      where failing cases are written (dialogue-fuzz-failures)\n"
    "--minimize-time S  time to reduce the failures found (30)\n"
    "--show         with --replay: print everything the program wrote\n"
    "--special-files  fifos and device links where files are expected\n"
    "--closed-output  sometimes stop reading the program's output early\n"
    "--interrupt    sometimes kill the program in the middle of a larger run: what it\n"
    "               did by then must have been shown\n";

// Returns false for an unknown option and throws for a missing or unreadable value; main answers
// both with the usage text and status 2. It runs before the scratch directory is made, so the exit
// for --help leaves nothing behind.
bool ParseOptions(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Steps i past the value it returns, so the loop does not take that value for an option. The
    // stoull, stod and stoi calls throw std::exception types too, which main catches together with
    // this one.
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) throw std::invalid_argument(a + " needs a value");
      return argv[++i];
    };
    if (a == "--help") {
      std::fputs(kUsage, stdout);
      std::exit(0);
    } else if (a == "--seed") {
      o.seed = std::stoull(value());
      o.seedGiven = true;
    } else if (a == "--runs") {
      o.runs = std::stoull(value());
    } else if (a == "--time") {
      o.time = std::stod(value());
    } else if (a == "--jobs") {
      // Zero or a negative count becomes 1: with no worker threads, runRange would return without
      // running anything.
      o.jobs = static_cast<unsigned>(std::max(1, std::stoi(value())));
    } else if (a == "--timeout") {
      o.timeout = std::stod(value());
    } else if (a == "--minimize-time") {
      o.minimizeTime = std::stod(value());
    } else if (a == "--binary") {
      o.binary = value();
    } else if (a == "--out") {
      o.out = value();
    } else if (a == "--special-files") {
      o.generator.specialFiles = true;
    } else if (a == "--closed-output") {
      o.generator.closedOutput = true;
    } else if (a == "--interrupt") {
      o.generator.interrupt = true;
    } else if (a == "--quiet") {
      o.quiet = true;
    } else if (a == "--show") {
      o.show = true;
    } else if (a == "--write-cases") {
      o.writeCases = value();
    } else if (a == "--print") {
      // An optional, because 0 is a valid run number and could not also mean "not given".
      o.print = std::stoull(value());
    } else if (a == "--replay") {
      while (i + 1 < argc) o.replay.push_back(argv[++i]);
    } else {
      return false;
    }
  }
  return true;
}

// The steady clock does not jump when the system time is changed, so limits and rates stay right.
// Only differences between two results mean anything.
double Seconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// A file that cannot be opened gives an empty string, the same as an empty file, so Replay leaves
// it to ParseCase to accept or refuse.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Every argument brings its own leading space, which is why the caller's format has none after the
// colon.
std::string ArgsText(const std::vector<std::string>& args) {
  std::string text;
  for (const std::string& a : args) text += " '" + Escape(a) + "'";
  return text.empty() ? " (none)" : text;
}

// How a failing case is shown: enough to retype it by hand.
void PrintCase(const DialogueCase& c, const Verdict& v, const ProgramRun& run) {
  std::printf("  arguments:%s\n", ArgsText(c.args).c_str());
  if (c.settingsPath)
    std::printf("  settings file %s (hex): %s\n", Escape(*c.settingsPath).c_str(),
                Hex(c.settings).c_str());
  else
    std::printf("  settings file: none\n");
  for (const CaseEntry& e : c.entries) {
    // Indexed by e.kind, so the names must stay in the order of the enumerators in CaseEntry.
    static const char* kKinds[] = {"file", "dir", "link", "fifo"};
    std::printf("  %s %s", kKinds[e.kind], Escape(e.path).c_str());
    if (e.kind == CaseEntry::kFile) std::printf(" (%zu bytes)", e.bytes.size());
    if (e.kind == CaseEntry::kLink) std::printf(" -> %s", Escape(e.bytes).c_str());
    std::printf("\n");
  }
  if (!c.inputPieces.empty()) std::printf("  standard input through a pipe, in pieces\n");
  if (c.closeOutputAfter)
    std::printf("  output pipe closed after %zu bytes\n", *c.closeOutputAfter);
  // The kill is timed, so the program may have ended by itself before it came; run.killed tells
  // which happened.
  if (c.killAfter)
    std::printf("  killed after %g s%s\n", *c.killAfter, run.killed ? "" : " (it had ended)");
  std::printf("  typed: %s\n", Escape(c.typed).c_str());
  std::printf("  status %d%s\n", run.status, run.timedOut ? " (killed)" : "");
  std::printf("  %s\n", v.detail.c_str());
  // Keeps the last 600 bytes: output of 1000 bytes is cut from offset 400. The size test comes
  // first because the subtraction is unsigned and would wrap for shorter output, which is shown
  // whole.
  std::string tail = run.output.substr(run.output.size() > 600 ? run.output.size() - 600 : 0);
  std::printf("  output ends: %s\n", Escape(tail).c_str());
}

// Each line keeps its newline, so joining the pieces gives back the exact input. "a\n\nb" becomes
// "a\n", "\n" and "b"; a last line without a newline stays without one, and empty input gives no
// lines.
std::vector<std::string> SplitTyped(const std::string& typed) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < typed.size()) {
    size_t end = typed.find('\n', start);
    end = end == std::string::npos ? typed.size() : end + 1;
    lines.push_back(typed.substr(start, end - start));
    start = end;
  }
  return lines;
}

// Takes away what the failure does not need: typed lines, files, the
// settings file, arguments, the input pipe; then halves file contents.
DialogueCase Minimize(DialogueCase c, const std::string& kind, const CheckSetup& setup,
                      double budget) {
  const double stop = Seconds() + budget;
  // A trial counts only if it fails with the same kind, so the reduction cannot drift to another
  // problem. Once the budget is spent or a stop is requested, this is false without running
  // anything; all later steps are then refused quickly and the smallest case so far is returned.
  // The time is checked before a run, so the last one can overshoot the budget.
  auto fails = [&](const DialogueCase& t) {
    return Seconds() < stop && !stopRequested && RunCase(t, setup).verdict.kind == kind;
  };
  // Removes big blocks first and then smaller ones: nine lines are tried in blocks of 4, 2 and 1.
  // The max gives a block of 1 when there are fewer than two lines.
  for (size_t chunk = std::max<size_t>(1, SplitTyped(c.typed).size() / 2); chunk >= 1; chunk /= 2) {
    for (size_t at = 0;;) {
      std::vector<std::string> lines = SplitTyped(c.typed);
      if (at >= lines.size()) break;
      DialogueCase t = c;
      t.typed.clear();
      for (size_t i = 0; i < lines.size(); ++i)
        if (i < at || i >= at + chunk) t.typed += lines[i];
      // The pieces go together with the lines, so a failure that needs piped input refuses these
      // trials and keeps its typed text.
      t.inputPieces.clear();
      if (fails(t))
        c = t;
      else
        at += chunk;
    }
    if (chunk == 1) break;
  }
  // The index moves on only when an entry is needed, since erasing one puts the next at the same
  // position.
  for (size_t i = 0; i < c.entries.size();) {
    DialogueCase t = c;
    t.entries.erase(t.entries.begin() + static_cast<long>(i));
    if (fails(t))
      c = t;
    else
      ++i;
  }
  auto attempt = [&](auto change) {
    DialogueCase t = c;
    change(t);
    if (fails(t)) c = t;
  };
  // Path and contents go together, as the path is what marks a settings file as present.
  attempt([](DialogueCase& t) {
    t.settingsPath.reset();
    t.settings.clear();
  });
  attempt([](DialogueCase& t) { t.inputPieces.clear(); });
  for (size_t i = 0; i < c.entries.size(); ++i) {
    // Keeps the front half as long as the failure stays: 100 bytes go to 50, 25, 12, 6, 3, 1 and
    // 0. The first refusal ends the work on this file, and the test for empty ends the loop at 0,
    // where halving changes nothing more.
    while (c.entries[i].kind == CaseEntry::kFile && !c.entries[i].bytes.empty()) {
      DialogueCase t = c;
      std::string& bytes = t.entries[i].bytes;
      bytes.resize(bytes.size() / 2);
      if (!fails(t)) break;
      c = t;
    }
  }
  return c;
}

// Main keeps one of these for each verdict kind. The index goes into the case file names and the
// note, which with the seed identifies the run.
struct Failure {
  uint64_t index;
  DialogueCase c;
  CaseOutcome outcome;
};

// A file that does not parse counts as a failure but does not keep the others from being replayed.
// The result is the exit status: 0 when every case held, otherwise 1.
int Replay(const Options& o, const CheckSetup& setup) {
  int failed = 0;
  for (const std::string& path : o.replay) {
    DialogueCase c;
    std::string error;
    if (!ParseCase(ReadFile(path), c, error)) {
      std::printf("%s: not a case file: %s\n", path.c_str(), error.c_str());
      ++failed;
      continue;
    }
    CaseOutcome outcome = RunCase(c, setup);
    if (o.show)
      std::printf("%s: the program wrote (status %d):\n%s\n", path.c_str(), outcome.run.status,
                  outcome.run.output.c_str());
    std::printf("%s: %s\n", path.c_str(),
                outcome.verdict.ok() ? "every promise held" : outcome.verdict.kind.c_str());
    if (!outcome.verdict.ok()) {
      PrintCase(c, outcome.verdict, outcome.run);
      ++failed;
    }
  }
  return failed == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // Writing to a pipe whose reader has gone then returns an error instead of ending the fuzzer.
  signal(SIGPIPE, SIG_IGN);
  struct sigaction stop = {};
  stop.sa_handler = RequestStop;
  stop.sa_flags = SA_RESETHAND;  // a second Ctrl-C ends the fuzzer at once
  sigaction(SIGINT, &stop, nullptr);
  sigaction(SIGTERM, &stop, nullptr);
  Options o;
  try {
    if (!ParseOptions(argc, argv, o)) {
      std::fputs(kUsage, stderr);
      return 2;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "dialogue_fuzz: %s\n%s", e.what(), kUsage);
    return 2;
  }
  if (!o.seedGiven) o.seed = std::random_device()() % 1000000000;
  // With --time alone, runs stays 0, which becomes an unlimited total below; with both options,
  // whichever limit is reached first ends the fuzzing.
  if (o.runs == 0 && o.time == 0) o.runs = 1000;

  const char* tmp = std::getenv("TMPDIR");
  // mkdtemp replaces the six X characters in place, so base holds the real path afterwards. It
  // creates the directory with mode 0700, and the chmod opens it for other users to read and
  // enter.
  std::string base = std::string(tmp && *tmp ? tmp : "/tmp") + "/parvex-dialogue-fuzz-XXXXXX";
  if (mkdtemp(base.data()) == nullptr || chmod(base.c_str(), 0755) != 0) {
    std::perror("dialogue_fuzz: scratch directory");
    return 2;
  }
  CheckSetup setup;
  setup.binary = o.binary;
  setup.base = base;
  setup.timeLimit = o.timeout;
  if (access(o.binary.c_str(), X_OK) != 0) {
    std::fprintf(stderr, "dialogue_fuzz: no program at %s\n", o.binary.c_str());
    return 2;
  }
  if (!o.replay.empty()) {
    int status = Replay(o, setup);
    RemoveTree(base);
    return status;
  }

  if (!o.print && o.writeCases.empty())
    std::printf("dialogue_fuzz: seed %llu, %s, %u jobs, program %s\n",
                static_cast<unsigned long long>(o.seed),
                o.runs ? (std::to_string(o.runs) + " runs").c_str()
                       : (std::to_string(static_cast<int>(o.time)) + " s").c_str(),
                o.jobs, o.binary.c_str());
  std::fflush(stdout);

  const double start = Seconds();
  std::mutex lock;
  std::vector<std::string> pool;
  // Ordered by run number, so the pool gets the same order whichever worker finishes first. Later
  // cases pick from the pool by position and would otherwise depend on thread timing.
  std::map<uint64_t, std::string> poolByRun;
  std::map<std::string, Failure> firstOfKind;
  std::map<std::string, uint64_t> failuresByKind;
  std::map<int, uint64_t> statuses;
  std::atomic<uint64_t> done{0}, begun{0};
  double lastReport = start;

  auto outOfTime = [&]() { return stopRequested || (o.time > 0 && Seconds() - start >= o.time); };
  // Runs [from, to) on the jobs; the pool is read only meanwhile.
  auto runRange = [&](uint64_t from, uint64_t to, bool collect) {
    std::atomic<uint64_t> next{from};
    auto work = [&]() {
      for (;;) {
        // The atomic increment gives each number to one worker only. A worker that draws a number
        // at or past the end, or finds the time used up, leaves without running it.
        uint64_t i = next++;
        if (i >= to || outOfTime()) return;
        DialogueCase c = GenerateCase(o.seed, i, pool, o.generator);
        CaseOutcome outcome = RunCase(c, setup);
        ++done;
        // The newlines on both sides make this match a whole line, not the same words within
        // another.
        if (outcome.run.output.find("\n Beginning...\n") != std::string::npos) ++begun;
        // Taken only after the program has run, so runs overlap and just the bookkeeping is
        // serialized. It guards the maps, lastReport and the printing.
        std::lock_guard<std::mutex> guard(lock);
        ++statuses[outcome.run.status];
        if (collect && outcome.savedSettings) poolByRun[i] = *outcome.savedSettings;
        if (!outcome.verdict.ok()) {
          const std::string& kind = outcome.verdict.kind;
          // The count goes up for every failure, as the increment comes first in the condition.
          // Only the first of a kind to finish is stored and shown, which with several jobs need
          // not be the one with the lowest number.
          if (failuresByKind[kind]++ == 0 && !o.print && o.writeCases.empty()) {
            firstOfKind[kind] = {i, c, outcome};
            std::printf("\nrun %llu: %s\n", static_cast<unsigned long long>(i), kind.c_str());
            PrintCase(c, outcome.verdict, outcome.run);
            std::fflush(stdout);
          }
        }
        double now = Seconds();
        if (!o.quiet && now - lastReport >= 10) {
          lastReport = now;
          std::printf("  %llu runs in %.0f s, %llu reached \" Beginning...\", %zu failures\n",
                      static_cast<unsigned long long>(done.load()), now - start,
                      static_cast<unsigned long long>(begun.load()), firstOfKind.size());
          std::fflush(stdout);
        }
      }
    };
    std::vector<std::thread> threads;
    for (unsigned j = 0; j < o.jobs; ++j) threads.emplace_back(work);
    for (std::thread& t : threads) t.join();
  };

  const uint64_t total = o.runs ? o.runs : UINT64_MAX;
  // With --runs 10 this is 10, and the second range, from 10 to 10, is empty.
  const uint64_t poolRuns = std::min(kPoolRuns, total);
  if (o.print) {
    // Cases below poolRuns are made with an empty pool, so --print 5 runs nothing, while --print
    // 60 must first run 0 to 47 to rebuild the pool that its case draws from.
    if (*o.print >= poolRuns) runRange(0, poolRuns, true);
    for (auto& [i, file] : poolByRun) pool.push_back(file);
    std::fputs(FormatCase(GenerateCase(o.seed, *o.print, pool, o.generator)).c_str(), stdout);
    RemoveTree(base);
    return 0;
  }
  if (!o.writeCases.empty()) {
    runRange(0, poolRuns, true);
    for (auto& [i, file] : poolByRun) pool.push_back(file);
    mkdir(o.writeCases.c_str(), 0755);
    // The cap ends the loop when no number of runs was given and total is the largest 64-bit
    // value.
    for (uint64_t i = 0; i < total && i < 1000000; ++i) {
      std::vector<std::string> none;
      // The early cases get an empty pool here too, because that is what they were generated with
      // when runRange ran them; the filled pool could give different cases for the same numbers.
      DialogueCase c = GenerateCase(o.seed, i, i < poolRuns ? none : pool, o.generator);
      std::ofstream(o.writeCases + "/run-" + std::to_string(i) + ".case", std::ios::binary)
          << FormatCase(c);
    }
    RemoveTree(base);
    return 0;
  }
  runRange(0, poolRuns, true);
  // Filled only between the two ranges, when no worker is alive, since workers read the pool
  // without taking the lock.
  for (auto& [i, file] : poolByRun) pool.push_back(file);
  runRange(poolRuns, total, false);

  const double elapsed = Seconds() - start;
  std::printf(
      "\n%llu runs in %.1f s (%.0f per second), %llu reached \" Beginning...\"; "
      "settings files from the program: %zu\n  exit statuses:",
      static_cast<unsigned long long>(done.load()), elapsed, done / elapsed,
      static_cast<unsigned long long>(begun.load()), pool.size());
  for (auto& [status, count] : statuses)
    std::printf(" %d x%llu", status, static_cast<unsigned long long>(count));
  std::printf("\n");

  int status = 0;
  if (!firstOfKind.empty()) {
    status = 1;
    mkdir(o.out.c_str(), 0755);
    // An equal share for each kind: 30 seconds over three kinds is 10 each. Time that one kind
    // leaves unused is not passed on.
    double budget = o.minimizeTime / static_cast<double>(firstOfKind.size());
    for (auto& [kind, f] : firstOfKind) {
      std::string stem =
          o.out + "/" + kind + "-seed" + std::to_string(o.seed) + "-run" + std::to_string(f.index);
      // Set before reducing, so the reduced case, which starts as a copy of this one, carries the
      // same note.
      f.c.note = "found by dialogue_fuzz --seed " + std::to_string(o.seed) + ", run " +
                 std::to_string(f.index) + ": " + kind;
      // The full case is on disk before the reduction starts, so it is kept even if that is cut
      // short.
      std::ofstream(stem + ".case", std::ios::binary) << FormatCase(f.c);
      DialogueCase small = Minimize(f.c, kind, setup, budget);
      // Minimize returns only the case, so it is run once more to get the verdict and output that
      // are printed with it.
      CaseOutcome again = RunCase(small, setup);
      std::printf("\nFAILED %s (%llu runs); first in run %llu, reduced:\n", kind.c_str(),
                  static_cast<unsigned long long>(failuresByKind[kind]),
                  static_cast<unsigned long long>(f.index));
      PrintCase(small, again.verdict, again.run);
      std::ofstream(stem + ".min.case", std::ios::binary) << FormatCase(small);
      std::printf("  case files: %s.case, %s.min.case\n", stem.c_str(), stem.c_str());
    }
    std::printf(
        "\nreplay with: dialogue_fuzz --replay CASE; keep one under "
        "tests/dialogue_fuzz/cases/ to have the tests replay it\n");
  } else {
    std::printf("every promise held\n");
  }
  RemoveTree(base);
  return status;
}
