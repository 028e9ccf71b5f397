// The scanners' two builds, the fast one (AVX2) and the portable one, over
// random texts: every kind of line end, characters 26, runs of empty lines
// and blanks, braces, and results at every place relative to the 64-byte
// blocks and to the edges of the reader's buffer. Both must give the same
// bytes as each other and as a model worked out line by line.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "actions/game_reading.h"
#include "actions/line_collection.h"
#include "console/text.h"
#include "support/harness.h"
#include "support/reference_lines.h"
#include "text/byte_blocks.h"
#include "unit/line_model.h"

namespace {

// A random text of `lines` lines, after `shift` bytes that move everything
// after them across the blocks and the buffer edges.
std::string RandomText(std::mt19937& random, int lines, int shift,
                       const std::vector<std::string>& lineEnds) {
  const std::string letters = "abcNf3 e4{}<*0123-/.+ ";
  const char* results[] = {"1-0", "0-1", "1/2", "*", "1/2-1/2"};
  std::string text(shift, 'x');
  for (int i = 0; i < lines; ++i) {
    int kind = random() % 100;
    std::string line;
    if (kind < 12) {
      // an empty line
    } else if (kind < 15) {
      line = std::string(1 + random() % 3, ' ') + (random() % 2 ? "\t" : "");
    } else if (kind < 30) {
      for (int k = random() % 70; k > 0; --k) line += letters[random() % letters.size()];
      line += std::string(random() % 3 == 0 ? 2 : 1, ' ') + results[random() % 5];
      if (random() % 8 == 0) line += random() % 2 ? " " : " \t ";
    } else if (kind < 33) {
      line = random() % 2 ? "<<" : "<< \t";
    } else if (kind < 34) {
      line = std::string(100 + random() % 5000, 'L');
    } else {
      for (int k = 1 + random() % 90; k > 0; --k) line += letters[random() % letters.size()];
      if (random() % 20 == 0) line.insert(random() % (line.size() + 1), "\t");
    }
    text += line + lineEnds[random() % lineEnds.size()];
  }
  if (random() % 6 == 0) text.insert(random() % (text.size() + 1), "\x1a");
  return text;
}

struct SplitOutcome {
  std::vector<std::string> batches;  // what each batch wrote
  std::vector<size_t> counts;        // its games
};

// Split's reading of the file, batch by batch, with one build of the scanner.
SplitOutcome ReadSplit(const TempDir& dir, size_t bufferSize, bool fast, int count) {
  SplitRun run;
  EXPECT_EQ(OpenTextReader(run.source, dir.Path("source"), bufferSize), 0);
  ChooseFastBlocks(run.source, fast);
  SplitOutcome outcome;
  do {
    ClearGames(run.games);
    EXPECT_EQ(CreateTextFile(run.destination, dir.Path("batch")), 0);
    ReadGameBatch(run, count);
    EXPECT_EQ(CloseTextWriter(run.destination), 0);
    outcome.batches.push_back(dir.Read("batch"));
    outcome.counts.push_back(GameCount(run.games));
  } while (!run.endOfSource && outcome.batches.size() < 100000);
  CloseTextReader(run.source);
  return outcome;
}

// The same worked out line by line.
SplitOutcome ModelSplit(const std::string& source, int count) {
  std::vector<std::string> lines = ReferenceLines(source);
  for (std::string& line : lines) NormalizeBlanks(line);
  SplitOutcome model;
  size_t next = 0;
  do {
    std::string batch;
    size_t games = 0;
    while (games < static_cast<size_t>(count)) {
      while (next < lines.size() && lines[next].empty()) ++next;
      if (next == lines.size()) break;
      batch += lines[next++] + "\r\n";  // the first line is never the game's end
      while (next < lines.size()) {
        batch += lines[next] + "\r\n";
        if (IsGameEnd(lines[next++])) break;
      }
      batch += "\r\n";
      ++games;
      if (next == lines.size()) break;
    }
    model.batches.push_back(batch);
    model.counts.push_back(games);
  } while (next < lines.size());
  return model;
}

// Combine's or Custom Split's collection of the file, with one build.
LineModel ReadLines(const TempDir& dir, size_t bufferSize, bool fast, const std::string& signal) {
  Console console = ScriptedConsole("");
  LineRun run;
  run.signalText = signal;
  run.openWord = "written";
  run.destinationName = "D";
  EXPECT_EQ(OpenTextReader(run.source, dir.Path("source"), bufferSize), 0);
  ChooseFastBlocks(run.source, fast);
  LineModel outcome;
  do {
    EXPECT_EQ(CreateTextFile(run.destination, dir.Path("piece")), 0);
    bool ok = signal.empty() ? CollectSourceLines(console, run) : CollectPieceLines(console, run);
    EXPECT_TRUE(ok && FlushLineTable(console, run));
    EXPECT_EQ(CloseTextWriter(run.destination), 0);
    outcome.destinations.push_back(dir.Read("piece"));
    // The report lines of this piece: " <count> lines written to D".
    std::vector<int> flushes;
    for (size_t at = 0; (at = console.output.find(' ', at)) != std::string::npos;) {
      size_t end = console.output.find('\n', at);
      flushes.push_back(std::stoi(console.output.substr(at + 1, end - at)));
      at = end;
    }
    outcome.flushes.push_back(flushes);
    console.output.clear();
  } while (!signal.empty() && !run.endOfSource && outcome.destinations.size() < 100000);
  CloseTextReader(run.source);
  return outcome;
}

// Where two lists of outputs first differ, with a little of each around it;
// empty when they are the same.
std::string Difference(const std::vector<std::string>& got,
                       const std::vector<std::string>& expected) {
  for (size_t i = 0; i < std::max(got.size(), expected.size()); ++i) {
    if (i >= got.size() || i >= expected.size())
      return std::to_string(got.size()) + " outputs, expected " + std::to_string(expected.size());
    if (got[i] == expected[i]) continue;
    auto [x, y] =
        std::mismatch(got[i].begin(), got[i].end(), expected[i].begin(), expected[i].end());
    size_t at = x - got[i].begin(), from = at > 60 ? at - 60 : 0;
    return "output " + std::to_string(i) + " at byte " + std::to_string(at) + ": [" +
           got[i].substr(from, 100) + "] expected [" + expected[i].substr(from, 100) + "]";
  }
  return "";
}

TEST(ScanModel, BothBuildsGiveWhatTheModelGives) {
  if (!FastBlocksHere()) GTEST_LOG_(INFO) << "no fast build on this processor: both runs portable";
  std::mt19937 random(23);
  const std::vector<std::string> ends[] = {{"\r\n"}, {"\n"}, {"\r"}, {"\r\n", "\n", "\r"}};
  TempDir dir;
  for (int round = 0; round < 40; ++round) {
    const std::vector<std::string>& lineEnds = ends[round % 4];
    std::string source = RandomText(random, round < 4 ? 6000 : 600, round * 37 % 128, lineEnds);
    dir.Write("source", source);
    const int count = 1 + random() % 40;
    const SplitOutcome model = ModelSplit(source, count);
    const LineModel combined = ModelLineCollection(source, "");
    const LineModel pieces = ModelLineCollection(source, "<<");
    for (size_t bufferSize : {100, 129, 1000, 65536}) {
      SCOPED_TRACE(testing::Message() << "round " << round << ", buffer " << bufferSize);
      for (bool fast : {true, false}) {
        SCOPED_TRACE(fast ? "fast build" : "portable build");
        SplitOutcome split = ReadSplit(dir, bufferSize, fast, count);
        ASSERT_EQ(Difference(split.batches, model.batches), "") << "Split, " << count << " a file";
        ASSERT_EQ(split.counts, model.counts);
        LineModel lines = ReadLines(dir, bufferSize, fast, "");
        ASSERT_EQ(Difference(lines.destinations, combined.destinations), "") << "Combine";
        ASSERT_EQ(lines.flushes, combined.flushes);
        lines = ReadLines(dir, bufferSize, fast, "<<");
        ASSERT_EQ(Difference(lines.destinations, pieces.destinations), "") << "Custom Split";
        ASSERT_EQ(lines.flushes, pieces.flushes);
      }
    }
  }
}

// Games laid out as most files have them, which the fast build takes in its
// loop of plain blocks: tag lines, an empty line, move lines with single
// blanks, a result line (often with two blanks before the result), one
// empty line; and now and then what takes it out of that loop: two empty
// lines or one with blanks, a result in an unclosed comment or on a game's
// first line, a blank at the start of a line or at its end, a move line
// that ends in a digit or a check, a long line, a line end of the other kind
// or a carriage return alone in a move line.
std::string UsualGames(std::mt19937& random, int games, int shift, const std::string& end) {
  const char* results[] = {"1-0", "0-1", "1/2-1/2", "*"};
  const char* moves[] = {"e4", "Nf3", "Qh2+", "O-O", "Rxe1", "12.", "b2", "Kb1", "{ok}", "c8=Q"};
  std::string text(shift, '[');
  text += end;
  for (int g = 0; g < games; ++g) {
    const int twist = random() % 40;
    if (twist == 0)
      text += "[First] " + std::string(random() % 60, 'x') + " 1-0" + end + end;  // not its end
    for (int t = 1 + random() % 3; t > 0; --t)
      text += "[Tag \"" + std::string(random() % 40, 'v') + "\"]" + end;
    text += end;
    for (int m = random() % 4; m > 0; --m) {
      std::string line = moves[random() % 10];
      for (int k = random() % 12; k > 0; --k) line += std::string(" ") + moves[random() % 10];
      if (twist == 1) line = " " + line;
      if (twist == 2) line += " ";
      if (twist == 3 && m == 1) line += " {open";
      if (twist == 10 && m == 1) line += end == "\r\n" ? "\n" : "\r";  // then `end`
      if (twist == 11) line.insert(line.size() / 2, "\r");
      text += line + end;
    }
    std::string last = moves[random() % 10];
    for (int k = random() % 10; k > 0; --k) last += std::string(" ") + moves[random() % 10];
    last += std::string(random() % 3 == 0 ? 1 : 2, ' ') + results[random() % 4];
    if (twist == 4) last = "{a comment " + last;
    if (twist == 5) last = "{a} " + last;
    if (twist == 6) last += std::string(200 + random() % 200, 'L') + " 0-1";
    text += last + end;
    if (twist == 7) text += end;
    if (twist == 8) text += "  " + end;
    if (twist != 9) text += end;
  }
  return text;
}

TEST(ScanModel, BothBuildsTakeGamesInTheirUsualFormAsTheModelDoes) {
  std::mt19937 random(7);
  TempDir dir;
  for (int round = 0; round < 48; ++round) {
    const std::string end = round % 2 ? "\r\n" : "\n";
    const std::string source = UsualGames(random, 300, round * 5 % 128, end);
    dir.Write("source", source);
    // Few games a file end batches on many blocks where games end; many, on few.
    const int count = round % 3 == 0 ? 1 + random() % 4 : 16000;
    const SplitOutcome model = ModelSplit(source, count);
    for (size_t bufferSize : {129, 1000, 65536}) {
      SCOPED_TRACE(testing::Message() << "round " << round << ", buffer " << bufferSize);
      for (bool fast : {true, false}) {
        SCOPED_TRACE(fast ? "fast build" : "portable build");
        SplitOutcome split = ReadSplit(dir, bufferSize, fast, count);
        ASSERT_EQ(Difference(split.batches, model.batches), "") << "Split, " << count << " a file";
        ASSERT_EQ(split.counts, model.counts);
      }
    }
  }
}

}  // namespace
