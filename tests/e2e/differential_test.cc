// Split, Combine and Custom Split of the real program on random sources,
// compared byte for byte with a small model of the actions written here from
// their rules: what every destination holds, which destinations there are,
// and every console line from " Beginning..." on.
//
// The rules the model follows: the text of a source ends at its first
// character 26; carriage return + line feed, carriage return alone and line
// feed alone each end one line; no line is ever cut. Split normalizes the
// blanks of every line and ends a game at a line ending in "1-0", "0-1",
// "1/2" or "*" unless it opens a "{" comment without closing it; Combine and
// Custom Split copy lines unchanged, one empty line on top, runs of empty
// lines made one, none at the end; Custom Split cuts at lines that are the
// signal after their blanks are normalized, among the lines that begin with
// the signal's first character, which are written normalized.
//
// The seed can be changed with PARVEX_DIFFERENTIAL_SEED.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <random>

#include "dialogue_fuzz/case.h"
#include "support/harness.h"
#include "support/reference_lines.h"

namespace {

constexpr int kCases = 120;
const std::string kBeginning = "\n Beginning...\n";
const std::string kDone = "\n Done. Press Enter... ";

uint64_t Seed(uint64_t action) {
  const char* given = std::getenv("PARVEX_DIFFERENTIAL_SEED");
  return (given ? std::strtoull(given, nullptr, 10) : 20250611) * 3 + action;
}

// ---------------------------------------------------------------------------
// The model.

std::string Normal(const std::string& line) {
  std::string out;
  for (char c : line) {
    char b = c == '\t' ? ' ' : c;
    if (b == ' ' && (out.empty() || out.back() == ' ')) continue;
    out += b;
  }
  if (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

bool EndsWith(const std::string& s, const std::string& end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

bool EndsGame(const std::string& line) {
  bool result = EndsWith(line, "*") || EndsWith(line, "1-0") || EndsWith(line, "0-1") ||
                EndsWith(line, "1/2");
  bool noOpenComment = line.find('{') == std::string::npos || line.find('}') != std::string::npos;
  return result && noOpenComment;
}

struct Destination {
  std::string content;
  int count;  // games (Split) or lines (Combine, Custom Split) reported
};

std::vector<Destination> ModelSplit(const std::string& source, int gamesPerFile) {
  const std::vector<std::string> lines = ReferenceLines(source);
  size_t next = 0;
  bool ended = false;
  auto read = [&]() {
    std::string line = Normal(lines[next++]);
    ended = next == lines.size();
    return line;
  };
  std::vector<Destination> destinations;
  do {
    Destination d{"\r\n", 0};
    for (int k = 0; k < gamesPerFile; ++k) {
      std::string line;
      do line = read();
      while (!ended && line.empty());
      if (ended && line.empty()) break;
      std::string game = line + "\r\n";
      while (!ended) {
        line = read();
        game += line + "\r\n";
        if (EndsGame(line)) break;
      }
      d.content += game + "\r\n";
      ++d.count;
      if (ended) break;
    }
    destinations.push_back(d);
  } while (!ended);
  return destinations;
}

// One stretch of lines as collected for writing: an empty line on top, runs
// of empty lines made one, no empty line at the end.
struct Collected {
  std::vector<std::string> slots{""};
  void Add(const std::string& line) {
    if (!line.empty() || !slots.back().empty()) slots.push_back(line);
  }
  Destination Finish() {
    if (slots.back().empty()) slots.pop_back();
    Destination d{"", static_cast<int>(slots.size())};
    for (const std::string& s : slots) d.content += s + "\r\n";
    return d;
  }
};

std::vector<Destination> ModelCombine(const std::vector<std::string>& sources) {
  std::vector<Destination> reports;
  for (const std::string& source : sources) {
    Collected c;
    for (const std::string& line : ReferenceLines(source)) c.Add(line);
    reports.push_back(c.Finish());
  }
  return reports;
}

std::vector<Destination> ModelCustomSplit(const std::string& source, const std::string& signal) {
  const std::vector<std::string> lines = ReferenceLines(source);
  size_t next = 0;
  bool ended = false;
  std::vector<Destination> pieces;
  do {
    Collected c;
    while (!ended) {
      std::string line = lines[next++];
      ended = next == lines.size();
      if (!line.empty() && line[0] == signal[0]) {
        line = Normal(line);
        if (line == signal) break;
      }
      c.Add(line);
    }
    pieces.push_back(c.Finish());
  } while (!ended);
  return pieces;
}

// ---------------------------------------------------------------------------
// Random sources.

struct Random {
  explicit Random(uint64_t seed) : engine(seed) {}
  size_t Below(size_t n) { return static_cast<size_t>(engine() % n); }
  bool Chance(int percent) { return Below(100) < static_cast<size_t>(percent); }
  template <typename T>
  const T& Pick(const std::vector<T>& from) {
    return from[Below(from.size())];
  }
  std::mt19937_64 engine;
};

const std::vector<std::string> kPieces = {"[Event \"x\"]",
                                          "1. e4 e5",
                                          "2. Nf3 Nc6 1-0",
                                          "0-1",
                                          "1/2",
                                          "1/2-1/2",
                                          "*",
                                          "e4 *",
                                          "{ open 1-0",
                                          "close } 0-1",
                                          "{a} 1-0",
                                          "1-0 {",
                                          "x 2-0",
                                          "1-1",
                                          "  ",
                                          "\t",
                                          " \t ",
                                          "   lead",
                                          "trail   ",
                                          "mid    gap",
                                          "tab\tin\t",
                                          "\x1b\x7f\xff",
                                          "}",
                                          "{",
                                          "a",
                                          "1-0 ",
                                          "0-1\t",
                                          "*  ",
                                          "1/2 {x}",
                                          "{ 0-1 }"};

std::string SourceLine(Random& r, const std::string& signal) {
  size_t kind = r.Below(100);
  if (kind < 18) return "";
  if (kind < 28) {  // the signal and lines that come close to it
    const std::vector<std::string> near = {
        signal,       signal + " ",    signal + "\t \t",       " " + signal,       "\t" + signal,
        signal + "x", signal + signal, signal + "  " + signal, signal.substr(0, 1)};
    std::string line = r.Pick(near);
    if (signal.find(' ') != std::string::npos && r.Chance(50)) {
      std::string spread = signal;
      spread.replace(signal.find(' '), 1, r.Chance(50) ? "\t" : "   ");
      line = spread;
    }
    return line;
  }
  if (kind < 31) {  // longer than any old limit
    std::string line;
    while (line.size() < 5001 + r.Below(3000)) line += r.Pick(kPieces) + " ";
    return line;
  }
  if (kind < 34) return std::string("a\0b", 3) + (r.Chance(50) ? std::string(1, '\0') : "");
  std::string line;
  for (size_t n = 1 + r.Below(3); n > 0; --n) line += r.Pick(kPieces);
  return line;
}

// A source of random lines; a huge one begins with a line of about 2.5 MiB,
// so that the program's reads and writes of a mebibyte each cut through it.
std::string Source(Random& r, const std::string& signal, bool huge = false) {
  static const std::vector<std::string> kEnds = {"\r\n", "\n", "\r"};
  const size_t style = r.Below(4);  // all CR LF, all LF, all CR, mixed
  std::string text;
  while (huge && text.size() < (5u << 19)) text += r.Pick(kPieces) + " ";
  if (huge) text += style < 3 ? kEnds[style] : r.Pick(kEnds);
  for (size_t n = r.Chance(5) ? 0 : r.Below(40); n > 0; --n) {
    text += SourceLine(r, signal);
    text += style < 3 ? kEnds[style] : r.Pick(kEnds);
  }
  if (!text.empty() && r.Chance(20)) text.resize(text.size() - 1);  // no end to the last line
  if (r.Chance(10)) text.insert(r.Below(text.size() + 1), "\x1a" + SourceLine(r, signal));
  return text;
}

// ---------------------------------------------------------------------------
// The program, run as it is and with one processor only, where its text files
// read and write in place.

std::string OnOne(bool oneProcessor) {
  return oneProcessor ? ", on one processor" : "";
}

std::string TrialName(size_t k) {
  return std::string("Trial") + (k < 10 ? "0" : "") + std::to_string(k) + ".txt";
}

// What the program wrote from " Beginning..." on, or all of it when it never began.
std::string FromBeginning(const std::string& output) {
  size_t at = output.find(kBeginning);
  return at == std::string::npos ? output : output.substr(at + kBeginning.size());
}

std::vector<std::string> Listing(const std::string& path) {
  std::vector<std::string> names;
  std::error_code error;
  for (const std::filesystem::directory_entry& entry :
       std::filesystem::directory_iterator(path, error))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Compares one run with the model: the destinations `folder` + TrialNN.txt
// (or `combined` for Combine), the console from " Beginning..." on and the
// files in the folder. True when all agree.
struct Expectation {
  std::vector<Destination> destinations;
  std::string console;             // from " Beginning..." on
  std::vector<std::string> files;  // in the folder, besides the destinations
  std::string combined;            // Combine: the one destination
};

bool Agrees(const TempDir& dir, const std::string& folder, const RunResult& run, Expectation e,
            const std::string& what) {
  bool same = true;
  std::vector<std::string> files = e.files;
  std::string content;
  for (size_t k = 1; k <= e.destinations.size(); ++k) {
    if (!e.combined.empty()) {
      content += e.destinations[k - 1].content;
      continue;
    }
    std::string name = TrialName(k);
    files.push_back(name);
    std::string written = dir.Read(folder + name);
    EXPECT_EQ(Escape(written), Escape(e.destinations[k - 1].content))
        << what << "\ndestination " << name;
    same = same && written == e.destinations[k - 1].content;
  }
  if (!e.combined.empty()) {
    files.push_back(e.combined);
    std::string written = dir.Read(folder + e.combined);
    EXPECT_EQ(Escape(written), Escape(content)) << what << "\ndestination " << e.combined;
    same = same && written == content;
  }
  std::sort(files.begin(), files.end());
  std::string console = FromBeginning(run.output);
  EXPECT_EQ(console, e.console + kDone) << what;
  EXPECT_EQ(Listing(dir.Path(folder)), files) << what;
  EXPECT_EQ(run.status, 0) << what;
  return same && console == e.console + kDone && Listing(dir.Path(folder)) == files &&
         run.status == 0;
}

TEST(Differential, SplitCutsGamesAsTheRulesSay) {
  Random r(Seed(0));
  int failures = 0;
  for (int i = 0; i < kCases && failures < 3; ++i) {
    const std::string source = Source(r, "<<", i == 1);
    const int games = r.Pick(std::vector<int>{1, 1, 2, 3, 5, 200});
    for (bool oneProcessor : {false, true}) {
      TempDir dir;
      ASSERT_TRUE(MakeDirectory(dir.Path("d")));
      dir.Write("d/src.pgn", source);
      RunResult run = RunParvex(dir, {"d/src.pgn"}, "4 " + std::to_string(games) + "\n\n\n",
                                {.oneProcessor = oneProcessor});
      Expectation e;
      e.destinations = ModelSplit(source, games);
      e.files = {"Parvex.INI", "src.pgn"};
      int total = 0;
      for (size_t k = 1; k <= e.destinations.size(); ++k) {
        e.console += " Completed writing " + std::to_string(e.destinations[k - 1].count) +
                     " games to d/" + TrialName(k) + "\n";
        total += e.destinations[k - 1].count;
      }
      e.console += "\n Total games written: " + std::to_string(total) + "\n";
      std::string what = "seed " + std::to_string(Seed(0)) + ", case " + std::to_string(i) + ", " +
                         std::to_string(games) + " games per file" + OnOne(oneProcessor) +
                         "; source (escaped):\n" + Escape(source);
      if (!Agrees(dir, "d/", run, e, what)) ++failures;
    }
  }
}

TEST(Differential, CombineCopiesLinesAsTheRulesSay) {
  Random r(Seed(1));
  int failures = 0;
  for (int i = 0; i < kCases && failures < 3; ++i) {
    const size_t count = 1 + r.Below(4);
    std::vector<std::string> files, sources;
    std::string typed = count == 1 ? "5 *\n" : "";
    std::string listed;
    for (size_t k = 1; k <= std::max<size_t>(count, 2); ++k) {
      files.push_back(Source(r, "<<", i == 1 && k == 1));
      if (k > count) continue;
      sources.push_back(files.back());
      if (k > 2) typed += std::to_string(k + 3) + " " + TrialName(k) + "\n\n";
      listed += "\nsource " + TrialName(k) + " (escaped): " + Escape(files.back());
    }
    for (bool oneProcessor : {false, true}) {
      TempDir dir;
      for (size_t k = 1; k <= files.size(); ++k) dir.Write(TrialName(k), files[k - 1]);
      std::string what = "seed " + std::to_string(Seed(1)) + ", case " + std::to_string(i) +
                         OnOne(oneProcessor) + listed;
      RunResult run = RunParvex(dir, {}, typed + "\n\n", {.oneProcessor = oneProcessor});
      Expectation e;
      e.destinations = ModelCombine(sources);
      e.combined = "Trial.txt";
      e.files = {"Parvex.INI"};
      for (size_t k = 1; k <= std::max<size_t>(count, 2); ++k) e.files.push_back(TrialName(k));
      e.console = "\n";
      for (const Destination& d : e.destinations)
        e.console += " " + std::to_string(d.count) + " lines written to Trial.txt\n";
      if (!Agrees(dir, "", run, e, what)) ++failures;
    }
  }
}

TEST(Differential, CustomSplitCutsAtSignalLinesAsTheRulesSay) {
  Random r(Seed(2));
  int failures = 0;
  for (int i = 0; i < kCases && failures < 3; ++i) {
    const std::string signal =
        r.Pick(std::vector<std::string>{"<<", "<<", "#", "x y", "<<x", "Zz"});
    const std::string source = Source(r, signal, i == 1);
    for (bool oneProcessor : {false, true}) {
      TempDir dir;
      ASSERT_TRUE(MakeDirectory(dir.Path("d")));
      dir.Write("d/src.txt", source);
      std::string typed = "1 3\n";
      if (signal == "x y")
        typed += "4\nx y\n";
      else if (signal != "<<")
        typed += "4 " + signal + "\n";
      RunResult run = RunParvex(dir, {"d/src.txt"}, typed + "\n\n", {.oneProcessor = oneProcessor});
      Expectation e;
      e.destinations = ModelCustomSplit(source, signal);
      e.files = {"Parvex.INI", "src.txt"};
      e.console = "\n";
      for (size_t k = 1; k <= e.destinations.size(); ++k)
        e.console += " " + std::to_string(e.destinations[k - 1].count) + " lines written to d/" +
                     TrialName(k) + "\n";
      std::string what = "seed " + std::to_string(Seed(2)) + ", case " + std::to_string(i) +
                         ", signal '" + signal + "'" + OnOne(oneProcessor) +
                         "; source (escaped):\n" + Escape(source);
      if (!Agrees(dir, "d/", run, e, what)) ++failures;
    }
  }
}

}  // namespace
