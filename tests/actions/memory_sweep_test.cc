// Every allocation an action makes fails in its turn: for each run, the first
// allocation made by the thread that runs the action fails, then, in a fresh
// run, the second, and so on until a run makes fewer than that. A run either
// copes (every destination whole and reported, as in a run where nothing
// failed) or lets the failure go on to end the program; then every
// destination it touched is reported with exactly the bytes its report line
// gives, or named on a line " Not enough memory: NAME is incomplete" and
// holds its old text and a beginning of the run's, with no space reserved
// past its end. Sources keep every byte. The program's own threads never
// allocate: a failure there could only abort the program.
//
// A program of its own: it replaces the allocation functions.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

#include "driver/program.h"
#include "settings/settings.h"
#include "support/harness.h"
#include "support/packing.h"

// GCC sees the frees below inlined where memory comes from operator new.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

namespace {

// The allocation hook. While `armed`, the allocations of the thread that
// armed it are counted and the `failAt`-th of them throws; those of other
// threads are counted apart.
std::atomic<bool> armed{false};
thread_local bool armingThread = false;
long long failAt = 0;
long long counted = 0;
std::atomic<long long> elsewhere{0};

bool FailsNow() {
  if (!armed.load(std::memory_order_relaxed)) return false;
  if (!armingThread) {
    ++elsewhere;
    return false;
  }
  return ++counted == failAt;
}

void* Allocate(std::size_t size) {
  if (FailsNow()) return nullptr;
  return std::malloc(size > 0 ? size : 1);
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment) {
  if (FailsNow()) return nullptr;
  size_t align = std::max(static_cast<size_t>(alignment), sizeof(void*));
#if defined(_WIN32)
  return _aligned_malloc(size > 0 ? size : 1, align);
#else
  void* p = nullptr;
  return posix_memalign(&p, align, size > 0 ? size : 1) == 0 ? p : nullptr;
#endif
}

void FreeAligned(void* p) {
#if defined(_WIN32)
  _aligned_free(p);
#else
  std::free(p);
#endif
}

}  // namespace

void* operator new(std::size_t size) {
  if (void* p = Allocate(size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  if (void* p = Allocate(size)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return Allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return Allocate(size);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
  if (void* p = AllocateAligned(size, alignment)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  if (void* p = AllocateAligned(size, alignment)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return AllocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return AllocateAligned(size, alignment);
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
  FreeAligned(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
  FreeAligned(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
  FreeAligned(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
  FreeAligned(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
  FreeAligned(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
  FreeAligned(p);
}

namespace {

// What one action is run on, and what each destination gets in a whole run.
struct Scenario {
  const char* what;
  Settings settings;
  std::map<std::string, std::string> sources;  // name in the directory -> bytes
  std::vector<std::string> destinations;       // names in the directory, in order
  std::map<std::string, std::string> before;   // destinations that exist before the run
  // Per destination: what stays of its old text (an appended file's, cut at
  // its end mark) and the units (games or lines, with their line ends) a
  // whole run writes after it, the first unit being Split's empty line.
  std::map<std::string, std::string> head;
  std::map<std::string, std::vector<std::string>> units;
  std::string answers;  // typed in reply to the run's questions
};

Settings BaseSettings(uint8_t action, uint8_t option) {
  Settings settings;
  SetDefaultSettings(settings);
  settings.action = action;
  settings.outputOption = option;
  return settings;
}

// `count` games, with blanks to normalize and `padding` more move lines
// each; `games` gets each as a destination holds it.
std::string Games(int count, std::vector<std::string>& games, int padding = 0) {
  std::string source;
  for (int i = 1; i <= count; ++i) {
    std::string moves = "1.e4 e5 2.Nf3 Nc6 {game " + std::to_string(i) + "} 1-0";
    std::string tags = "[Event \"Memory " + std::to_string(i) + "\"]";
    std::string more;
    for (int k = 0; k < padding; ++k) more += "3.Bb5 a6 4.Ba4 Nf6 5.O-O Be7 6.Re1 b5 7.Bb3 d6\r\n";
    source += tags + "\r\n" + more + "  " + moves + "\n\r\n";
    games.push_back(tags + "\r\n" + more + moves + "\r\n\r\n");
  }
  return source;
}

// `count` lines with a few empty ones among them (never two in a row, nor at
// either end); `lines` gets the destination's lines: the empty line on top,
// then each line.
std::string Lines(int count, const std::string& tag, std::vector<std::string>& lines,
                  size_t width = 0) {
  std::string source;
  lines.push_back("\r\n");
  for (int i = 1; i <= count; ++i) {
    std::string line = i % 10 == 5 ? "" : tag + " " + std::to_string(i) + std::string(width, '.');
    source += line + (i % 4 == 0 ? "\n" : "\r\n");
    lines.push_back(line + "\r\n");
  }
  return source;
}

Scenario SplitScenario(const TempDir& dir, bool append, int games, int padding, int perFile) {
  Scenario s;
  s.what = append ? "Split appending" : "Split overwriting";
  s.settings = BaseSettings(kSplit, append ? kAppendNoWarning : kOverwriteNoWarning);
  s.settings.gamesPerFile = static_cast<int16_t>(perFile);
  std::vector<std::string> all;
  s.sources["games.pgn"] = Games(games, all, padding);
  Assign(s.settings.splitSource, dir.Path("games.pgn"));
  Assign(s.settings.splitDestinations[0], dir.Path("D1.pgn"));
  Assign(s.settings.splitDestinations[1], "+");
  for (int first = 0, k = 1; first < games; first += perFile, ++k) {
    std::string name = "D" + std::to_string(k) + ".pgn";
    s.destinations.push_back(name);
    s.units[name] = {"\r\n"};
    for (int i = first; i < std::min(games, first + perFile); ++i) s.units[name].push_back(all[i]);
    if (append) {
      s.before[name] = "old\r\n" + name + "\r\n\x1a";
      s.head[name] = "old\r\n" + name + "\r\n";
    } else {
      s.before[name] = "old " + name + "\r\n";
    }
  }
  return s;
}

Scenario CombineScenario(const TempDir& dir, int lines, size_t width) {
  Scenario s;
  s.what = "Combine";
  s.settings = BaseSettings(kCombine, kAppendNoWarning);
  std::vector<std::string>& units = s.units["Out.txt"];
  s.sources["S1.txt"] = Lines(lines, "first", units, width);
  s.sources["S2.txt"] = Lines(lines / 2, "second", units, width);
  Assign(s.settings.combineSources[0], dir.Path("S1.txt"));
  Assign(s.settings.combineSources[1], dir.Path("S2.txt"));
  Assign(s.settings.combineDestination, dir.Path("Out.txt"));
  s.destinations = {"Out.txt"};
  s.before["Out.txt"] = "old\r\ntext\r\n\x1a";
  s.head["Out.txt"] = "old\r\ntext\r\n";
  return s;
}

// Four pieces: the first and third destinations exist and are overwritten
// after the question, so each is opened once the file before is closed; the
// second and fourth are new, and opened while the piece before is being written.
Scenario CustomSplitScenario(const TempDir& dir, int lines, size_t width) {
  Scenario s;
  s.what = "Custom Split";
  s.settings = BaseSettings(kCustomSplit, kOverwriteWarn);
  s.answers = "\n\n";
  std::string source;
  for (int k = 1; k <= 4; ++k) {
    std::string name = "P" + std::to_string(k) + ".txt";
    if (k > 1) source += "<<\r\n";
    source +=
        Lines(k == 2 ? lines : lines / 4 + 1, "piece " + std::to_string(k), s.units[name], width);
    s.destinations.push_back(name);
    if (k % 2 == 1) s.before[name] = "old " + name + "\r\n";
  }
  s.sources["book.txt"] = source;
  Assign(s.settings.splitSource, dir.Path("book.txt"));
  Assign(s.settings.splitDestinations[0], dir.Path("P1.txt"));
  Assign(s.settings.splitDestinations[1], "+");
  return s;
}

void Prepare(const TempDir& dir, const Scenario& s) {
  for (const std::string& name : s.destinations) std::filesystem::remove(dir.Path(name));
  for (const auto& [name, bytes] : s.before) dir.Write(name, bytes);
  for (const auto& [name, bytes] : s.sources)
    if (dir.Read(name) != bytes) dir.Write(name, bytes);
}

enum class Ending { kSucceeded, kFailed, kOutOfMemory };

struct Outcome {
  Ending ending = Ending::kFailed;
  std::string transcript;
  long long allocations = 0;  // made by the run's thread
  long long elsewhere = 0;    // made by other threads meanwhile
};

// One run in which the `nth` allocation fails (0: none does).
Outcome RunOnce(const TempDir& dir, const Scenario& s, long long nth) {
  Prepare(dir, s);
  Outcome outcome;
  Console console = ScriptedConsole(s.answers);
  failAt = nth;
  counted = 0;
  elsewhere = 0;
  armingThread = true;
  armed = true;
  try {
    bool succeeded = RunChosenAction(console, s.settings);
    outcome.ending = succeeded ? Ending::kSucceeded : Ending::kFailed;
  } catch (const std::bad_alloc&) {
    outcome.ending = Ending::kOutOfMemory;
  }
  armed = false;
  armingThread = false;
  outcome.allocations = counted;
  outcome.elsewhere = elsewhere;
  outcome.transcript = console.output;
  return outcome;
}

std::string Joined(const std::vector<std::string>& units, size_t count) {
  std::string text;
  for (size_t i = 0; i < count && i < units.size(); ++i) text += units[i];
  return text;
}

// Whether two texts of up to megabytes are the same; tells where they part.
testing::AssertionResult SameBytes(const std::string& got, const std::string& expected) {
  if (got == expected) return testing::AssertionSuccess();
  size_t at = 0;
  while (at < got.size() && at < expected.size() && got[at] == expected[at]) ++at;
  return testing::AssertionFailure() << got.size() << " bytes where " << expected.size()
                                     << " were expected; they part at byte " << at;
}

// Bytes of disk the file takes beyond its size, rounded to whole blocks:
// space reserved past its end and not given back. A reservation reaches as
// far again as the file holds, a mebibyte at least; less than kSlack is the
// file system's own.
constexpr long long kSlack = 256 << 10;
long long SpaceBeyondEnd(const std::string& path) {
#if defined(_WIN32)
  (void)path;
  return 0;
#else
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return 0;
  long long rounded = (static_cast<long long>(st.st_size) + 65535) / 65536 * 65536;
  return static_cast<long long>(st.st_blocks) * 512 - rounded;
#endif
}

// A report line: " Completed writing 12 games to NAME" (or "appending"), or
// " 12 lines written to NAME" (or "appended"), perhaps on a question's line;
// gives the name and the count (Split's: its games and its empty line).
bool ReportLine(std::string line, std::string& name, size_t& count) {
  const std::string question = "(or type c to cancel) > ";
  if (size_t at = line.find(question); at != std::string::npos) line.erase(0, at + question.size());
  for (const char* unit : {" games to ", " lines written to ", " lines appended to "}) {
    size_t at = line.find(unit);
    if (at == std::string::npos) continue;
    size_t digits = line.find_last_not_of("0123456789", at - 1) + 1;
    if (digits == at) return false;
    count = std::stoul(line.substr(digits, at - digits)) + (unit[1] == 'g' ? 1 : 0);
    name = line.substr(at + std::strlen(unit));
    return true;
  }
  return false;
}

// What a whole run gives: every destination as the model says, no word of
// memory, and (`shown`, when given) the console of a run where nothing failed.
void ExpectWholeRun(const TempDir& dir, const Scenario& s, const Outcome& run,
                    const std::string* shown = nullptr) {
  EXPECT_EQ(run.ending, Ending::kSucceeded) << run.transcript;
  if (shown != nullptr) {
    EXPECT_EQ(run.transcript, *shown);
  }
  for (const std::string& name : s.destinations) {
    const std::vector<std::string>& units = s.units.at(name);
    std::string head = s.head.count(name) ? s.head.at(name) : "";
    EXPECT_TRUE(SameBytes(dir.Read(name), head + Joined(units, units.size()))) << name;
    EXPECT_LT(SpaceBeyondEnd(dir.Path(name)), kSlack) << name;
  }
  EXPECT_EQ(run.transcript.find("memory"), std::string::npos) << run.transcript;
}

// The promises of a run that ended for want of memory.
void ExpectNamedOrReported(const TempDir& dir, const Scenario& s, const Outcome& run) {
  std::map<std::string, size_t> reported;
  std::vector<std::string> named;
  std::istringstream in(run.transcript);
  const std::string before = " Not enough memory: ", after = " is incomplete";
  for (std::string line; std::getline(in, line);) {
    std::string name;
    size_t count = 0;
    if (ReportLine(line, name, count)) reported[name] += count;
    if (line.starts_with(before) && line.ends_with(after))
      named.push_back(line.substr(before.size(), line.size() - before.size() - after.size()));
    else if (line.find("memory") != std::string::npos || line.find("error") != std::string::npos)
      ADD_FAILURE() << "a line of another failure: " << line;
  }
  for (const auto& [name, bytes] : s.sources) EXPECT_TRUE(SameBytes(dir.Read(name), bytes)) << name;
  for (const std::string& name : named) {
    bool known = false;
    for (const std::string& d : s.destinations) known = known || dir.Path(d) == name;
    EXPECT_TRUE(known) << "named, and no destination of the run: " << name;
  }
  for (const std::string& name : s.destinations) {
    const std::string path = dir.Path(name);
    const std::vector<std::string>& units = s.units.at(name);
    const std::string head = s.head.count(name) ? s.head.at(name) : "";
    const std::string old = s.before.count(name) ? s.before.at(name) : "";
    const std::string content = dir.Read(name);
    const bool untouched = content == old && dir.Exists(name) == (s.before.count(name) > 0);
    EXPECT_LT(SpaceBeyondEnd(path), kSlack) << name << ": space reserved past its end";
    if (std::count(named.begin(), named.end(), path) > 0) {
      EXPECT_EQ(std::count(named.begin(), named.end(), path), 1) << name;
      const std::string whole = head + Joined(units, units.size());
      EXPECT_TRUE(untouched || (content.size() >= head.size() && whole.starts_with(content)))
          << name << " holds " << content.size() << " bytes";
    } else if (reported.count(path) != 0) {
      EXPECT_LE(reported[path], units.size()) << name;
      EXPECT_TRUE(SameBytes(content, head + Joined(units, reported[path]))) << name;
    } else {
      EXPECT_TRUE(untouched) << name << " holds " << content.size()
                             << " bytes, and no line names it";
    }
  }
}

void Sweep(const TempDir& dir, const Scenario& s) {
  SCOPED_TRACE(s.what);
  const Outcome whole = RunOnce(dir, s, 0);
  ExpectWholeRun(dir, s, whole);
  EXPECT_GT(whole.allocations, 10);
  int outOfMemory = 0;
  const bool failedBefore = testing::Test::HasFailure();
  for (long long nth = 1;; ++nth) {
    SCOPED_TRACE(testing::Message() << "allocation " << nth << " fails");
    const Outcome run = RunOnce(dir, s, nth);
    EXPECT_EQ(run.elsewhere, 0) << "the program's threads allocated";
    if (run.allocations < nth) {  // none failed: the run is over
      ExpectWholeRun(dir, s, run, &whole.transcript);
      break;
    }
    // A failure the run copes with (a thread or a second buffer not had)
    // leaves it whole; any other ends it.
    if (run.ending == Ending::kSucceeded) {
      ExpectWholeRun(dir, s, run, &whole.transcript);
      continue;
    }
    ++outOfMemory;
    EXPECT_EQ(run.ending, Ending::kOutOfMemory) << run.transcript;
    ExpectNamedOrReported(dir, s, run);
    if (testing::Test::HasFailure() && !failedBefore) {
      ADD_FAILURE() << run.transcript;
      break;  // the first failing allocation is enough to see
    }
  }
  EXPECT_GT(outOfMemory, 0);
}

class MemorySweep : public testing::TestWithParam<bool> {};

// Small runs: a few games or lines to each destination, each written at its close.
TEST_P(MemorySweep, EachAllocationOfASmallRunFailsInItsTurn) {
  OneProcessor* one = GetParam() ? new OneProcessor : nullptr;
  TempDir dir;
  Sweep(dir, SplitScenario(dir, false, 5, 0, 2));
  Sweep(dir, SplitScenario(dir, true, 5, 0, 2));
  Sweep(dir, CombineScenario(dir, 12, 0));
  Sweep(dir, CustomSplitScenario(dir, 8, 0));
  // A compressed source: its decoder's allocations fail in their turn too.
  for (Packing packing : AllPackings()) {
    Scenario packed = SplitScenario(dir, false, 5, 0, 2);
    for (auto& [name, bytes] : packed.sources) bytes = Pack(packing, bytes);
    SCOPED_TRACE(PackingName(packing));
    Sweep(dir, packed);
  }
  delete one;
}

// Runs of a few mebibytes, whose writes are handed on while the next are
// read, and whose files reserve space ahead.
TEST_P(MemorySweep, EachAllocationOfARunOfMebibytesFailsInItsTurn) {
  OneProcessor* one = GetParam() ? new OneProcessor : nullptr;
  TempDir dir;
  Sweep(dir, SplitScenario(dir, false, 500, 100, 200));
  Sweep(dir, CombineScenario(dir, 20000, 100));
  Sweep(dir, CustomSplitScenario(dir, 24000, 100));
  delete one;
}

INSTANTIATE_TEST_SUITE_P(Paths, MemorySweep, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "OneProcessor" : "Threads");
                         });

}  // namespace
