// Gathering lines with blank-line compression, the early flushes and their
// report lines, the signal rule, and the failures while writing.
#include "actions/line_collection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "console/text.h"
#include "support/faulty_files.h"
#include "support/harness.h"
#include "unit/line_model.h"

namespace {

struct Collected {
  std::vector<std::string> destinations;  // one per stretch
  std::string report;                     // the console output
  bool succeeded = true;
};

std::string Reports(const std::vector<int>& counts, const std::string& name) {
  std::string text;
  for (int count : counts) text += " " + std::to_string(count) + " lines written to " + name + "\n";
  return text;
}

// Runs the collector over `source` the way the actions do: the whole source
// into one destination (no signal), or each piece into its own destination.
Collected Collect(const std::string& source, const std::string& signal = "") {
  TempDir dir;
  dir.Write("source", source);
  Console console = ScriptedConsole("");
  LineRun run;
  run.signalText = signal;
  run.openWord = "written";
  Collected result;
  EXPECT_EQ(OpenTextReader(run.source, dir.Path("source")), 0);
  do {
    run.destinationName = "D" + std::to_string(result.destinations.size() + 1);
    EXPECT_EQ(CreateTextFile(run.destination, dir.Path(run.destinationName)), 0);
    bool ok = signal.empty() ? CollectSourceLines(console, run) : CollectPieceLines(console, run);
    ok = ok && FlushLineTable(console, run);
    EXPECT_EQ(CloseTextWriter(run.destination), 0);
    result.destinations.push_back(dir.Read(run.destinationName));
    result.succeeded = result.succeeded && ok;
  } while (!signal.empty() && !run.endOfSource);
  CloseTextReader(run.source);
  result.report = console.output;
  return result;
}

TEST(LineCollection, CompressesEmptyLinesAndKeepsEveryOtherLineAsItIs) {
  struct Case {
    std::string source, destination;
    int count;
  };
  const std::string line(100000, 'x');
  const std::vector<Case> cases = {
      {"a\r\nb\r\n", "\r\na\r\nb\r\n", 3},
      {"", "", 0},
      {"\r\n\n\r\r\n", "", 0},
      {"\r\n\r\nA\r\n\r\n\r\nB\r\n\r\n\r\n", "\r\nA\r\n\r\nB\r\n", 4},
      {"    \r\n \t \r\n", "\r\n    \r\n \t \r\n", 3},
      {"a  b\t\r\n<<  x  \r\n", "\r\na  b\t\r\n<<  x  \r\n", 3},
      {"a\nb\n\n\nc", "\r\na\r\nb\r\n\r\nc\r\n", 5},
      {"a\rb\r\rc\r\n", "\r\na\r\nb\r\n\r\nc\r\n", 5},
      {"a\r\n\x1a"
       "b\r\n",
       "\r\na\r\n", 2},
      {std::string("a\0b\r\n", 5), std::string("\r\na\0b\r\n", 7), 2},
      {line + "\n" + line, "\r\n" + line + "\r\n" + line + "\r\n", 3},
  };
  for (const Case& c : cases) {
    Collected got = Collect(c.source);
    EXPECT_EQ(got.destinations, std::vector<std::string>{c.destination}) << c.source.substr(0, 40);
    EXPECT_EQ(got.report, Reports({c.count}, "D1")) << c.source.substr(0, 40);
  }
}

TEST(LineCollection, TwoSourcesAreSetOffByExactlyOneEmptyLine) {
  TempDir dir;
  dir.Write("A", "a1\r\n\r\na2\r\n\r\n\r\n\r\n");
  dir.Write("B", "\r\n\r\nb1\r\n");
  Console console = ScriptedConsole("");
  LineRun run;
  run.openWord = "appended";
  run.destinationName = "Out";
  ASSERT_EQ(CreateTextFile(run.destination, dir.Path("Out")), 0);
  for (const char* name : {"A", "B"}) {
    ASSERT_EQ(OpenTextReader(run.source, dir.Path(name)), 0);
    ASSERT_TRUE(CollectSourceLines(console, run));
    ASSERT_TRUE(FlushLineTable(console, run));
    CloseTextReader(run.source);
  }
  ASSERT_EQ(CloseTextWriter(run.destination), 0);
  EXPECT_EQ(dir.Read("Out"), "\r\na1\r\n\r\na2\r\n\r\nb1\r\n");
  EXPECT_EQ(console.output, " 4 lines appended to Out\n 2 lines appended to Out\n");
}

// The table is written out when it holds 16000 lines after a text line, or
// 15999 and an empty line would follow; the destination is the same
// as without any flush.
TEST(LineCollection, FlushesEarlyWhereTheTableFills) {
  struct Case {
    int textLines;     // L1 ... Ln at the start
    std::string tail;  // what follows them
    std::string kept;  // what of the tail the destination holds
    std::vector<int> counts;
  };
  const std::vector<Case> cases = {
      {20000, "", "", {16000, 4001}},
      {15999, "\r\n\r\n\r\nz\r\n", "\r\nz\r\n", {16000, 2}},
      {15999, "\r\n\r\n", "", {16000, 0}},
      {15998, "\r\nz\r\n", "\r\nz\r\n", {15999, 2}},
      {15998, "\r\n\r\n", "", {15999, 0}},
      {15997, "\r\nz\r\n", "\r\nz\r\n", {16000, 0}},
      {15997, "\r\nz\r\nw\r\n", "\r\nz\r\nw\r\n", {16000, 1}},
      {31999, "", "", {16000, 16000, 0}},
  };
  for (const Case& c : cases) {
    Collected got = Collect(NumberedLines(c.textLines, "\n") + c.tail);
    std::string expected = "\r\n" + NumberedLines(c.textLines, "\r\n") + c.kept;
    EXPECT_EQ(got.destinations, std::vector<std::string>{expected}) << c.textLines << c.tail;
    EXPECT_EQ(got.report, Reports(c.counts, "D1")) << c.textLines << c.tail;
  }
}

TEST(LineCollection, EachPieceEndsAtASignalLineWhichIsDropped) {
  struct Case {
    std::string signal, source;
    std::vector<std::string> pieces;
  };
  const std::vector<Case> cases = {
      {"<<", "a\r\nb\r\n\r\n", {"\r\na\r\nb\r\n"}},
      {"<<", "a\r\n<<\r\nb\r\n", {"\r\na\r\n", "\r\nb\r\n"}},
      {"<<", "<<\r\na\r\n", {"", "\r\na\r\n"}},
      {"<<", "a\r\n<<\r\n<<\r\nb\r\n", {"\r\na\r\n", "", "\r\nb\r\n"}},
      {"<<", "a\r\n<<", {"\r\na\r\n"}},
      {"<<", "a\r\n<<\r\n\r\n\r\n", {"\r\na\r\n", ""}},
      {"<<", "a\n<< \t \nb\n", {"\r\na\r\n", "\r\nb\r\n"}},
      {"<<", "a\r\n <<\r\n", {"\r\na\r\n <<\r\n"}},
      {"<<", "<<  x \t y  \r\n<x  y\r\n<<x\r\n", {"\r\n<< x y\r\n<x y\r\n<<x\r\n"}},
      {"End", "a\r\nend\r\nEND\r\nEnd\r\nb\r\n", {"\r\na\r\nend\r\nEND\r\n", "\r\nb\r\n"}},
      {"a b", "1\r\na \t  b \r\n2\r\n", {"\r\n1\r\n", "\r\n2\r\n"}},
      {"<<", "\r\n<<\r\n\r\nx\r\n\r\n<<\r\n", {"", "\r\nx\r\n"}},
  };
  for (const Case& c : cases) {
    Collected got = Collect(c.source, c.signal);
    EXPECT_EQ(got.destinations, c.pieces) << c.signal << " / " << c.source;
  }
}

// Lines longer than the reader's buffer pass in pieces; one that begins like
// the signal is still the signal when all that follows is blanks and tabs.
TEST(LineCollection, LinesLongerThanTheBufferPassInPieces) {
  std::string blanks;
  while (blanks.size() < (3 << 20)) blanks += " \t  ";
  const std::string text(3 << 20, 'x');
  struct Case {
    std::string signal, source;
    std::vector<std::string> pieces;
  };
  const std::vector<Case> cases = {
      {"",
       "a\r\n" + text + "\r\n\r\n\r\n" + text,
       {"\r\na\r\n" + text + "\r\n\r\n" + text + "\r\n"}},
      {"<<", "a\r\n<<" + blanks + "\r\nb", {"\r\na\r\n", "\r\nb\r\n"}},
      {"<<", "a\r\n<<" + blanks + "x" + blanks + "y\r\n", {"\r\na\r\n<< x y\r\n"}},
      {"<<", "<<" + text + "\r\n" + blanks + "\n", {"\r\n<<" + text + "\r\n" + blanks + "\r\n"}},
  };
  for (const Case& c : cases) {
    Collected got = Collect(c.source, c.signal);
    ASSERT_EQ(got.destinations.size(), c.pieces.size()) << c.signal;
    for (size_t i = 0; i < got.destinations.size(); ++i)
      EXPECT_TRUE(got.destinations[i] == c.pieces[i]) << c.signal << " piece " << i;
  }
}

TEST(LineCollection, APieceOfMoreThanTheTableIsReportedOncePerFlush) {
  Collected got = Collect(NumberedLines(20000, "\r\n") + "<<\r\nz\r\n", "<<");
  ASSERT_EQ(got.destinations.size(), 2u);
  EXPECT_EQ(got.destinations[0], "\r\n" + NumberedLines(20000, "\r\n"));
  EXPECT_EQ(got.destinations[1], "\r\nz\r\n");
  EXPECT_EQ(got.report, Reports({16000, 4001}, "D1") + Reports({2}, "D2"));
}

// A failed write is reported in place of the report line of the table whose
// lines it did not take; the tables written before it are reported first,
// also when several of them went to the file in one write. A full table is
// handed on while the next one is read: when its write fails and the source
// then fails too, only the write failure is reported, as the run would have
// stopped before that read had the flush waited.
TEST(LineCollection, AFailedWriteIsReportedInPlaceOfTheReportLine) {
  const std::string source = NumberedLines(60000, "\r\n");
  const long long table1 =
      2 + NumberedLines(15999, "\r\n").size();  // the empty top line, 15999 lines
  const long long table2 = table1 + NumberedLines(16000, "\r\n", 16000).size();
  struct Case {
    long long writeAfter;
    std::vector<int> reported;
    long long readAfter = -1;
  };
  const Case cases[] = {
      {1000, {}},
      {table1 - 1, {}},
      {table1, {16000}},
      {table2 + 5000, {16000, 16000}},
      {20000, {}, table2 - 100},
  };
  for (const Case& c : cases) {
    TempDir dir;
    dir.Write("source", source);
    Console console = ScriptedConsole("");
    LineRun run;
    run.openWord = "written";
    run.destinationName = "Full.txt";
    FaultyFiles faults;
    faults.Fail(dir.Path("Full.txt"), {.writeAfter = c.writeAfter});
    faults.Fail(dir.Path("source"), {.readAfter = c.readAfter});
    ASSERT_EQ(OpenTextReader(run.source, dir.Path("source"), kReadAheadSize), 0);
    ASSERT_EQ(CreateTextFile(run.destination, dir.Path("Full.txt")), 0);
    EXPECT_FALSE(CollectSourceLines(console, run));
    EXPECT_EQ(console.output, Reports(c.reported, "Full.txt") + "\n A write error (" +
                                  std::to_string(kDiskFullError) +
                                  ") occurred while writing Full.txt; the file is incomplete\n")
        << c.writeAfter;
    EXPECT_FALSE(run.readFailed);
    EXPECT_EQ(CloseTextWriter(run.destination), kDiskFullError);
    CloseTextReader(run.source);
    EXPECT_EQ(dir.Read("Full.txt"), ("\r\n" + source).substr(0, c.writeAfter)) << c.writeAfter;
  }
}

// A source that cannot be read to its end: the lines of the table that was
// not flushed are not in the destination, also when they were far more than
// the writer holds, and also after the old content of an appended file.
TEST(LineCollection, ASourceThatFailsLeavesOnlyTheFlushedLines) {
  const std::string longLine(3 << 20, 'L');
  const std::string source = NumberedLines(15999, "\r\n") + "a\r\n" + longLine + "\r\nb\r\n";
  for (bool append : {false, true}) {
    SCOPED_TRACE(append ? "appended" : "created");
    TempDir dir;
    dir.Write("source", source);
    dir.Write("Out", "old\r\n");
    Console console = ScriptedConsole("");
    LineRun run;
    run.openWord = "written";
    run.destinationName = "Out";
    run.sourceName = "source";
    FaultyFiles faults;
    faults.Fail(dir.Path("source"), {.readAfter = static_cast<long long>(source.size() - 100)});
    ASSERT_EQ(OpenTextReader(run.source, dir.Path("source")), 0);
    ASSERT_EQ((append ? AppendTextFile : CreateTextFile)(run.destination, dir.Path("Out")), 0);
    EXPECT_FALSE(CollectSourceLines(console, run));
    EXPECT_EQ(CloseTextWriter(run.destination), 0);
    CloseTextReader(run.source);
    EXPECT_EQ(dir.Read("Out"), (append ? "old\r\n" : "") + ("\r\n" + NumberedLines(15999, "\r\n")));
    EXPECT_EQ(console.output, " 16000 lines written to Out\n\n A read error (" +
                                  std::to_string(kReadFaultError) +
                                  ") occurred while reading source; Out is incomplete\n");
  }
}

// The collection done the slow way, line by line, as a model for the runs
// that the reader hands over at once.
Collected Model(const std::string& source, const std::string& signal) {
  LineModel lines = ModelLineCollection(source, signal);
  Collected model;
  model.destinations = lines.destinations;
  for (size_t piece = 0; piece < lines.flushes.size(); ++piece)
    model.report += Reports(lines.flushes[piece], "D" + std::to_string(piece + 1));
  return model;
}

// Where two long texts first differ (-1 when they are equal), so that a
// failure does not print megabytes.
long FirstDifference(const std::string& a, const std::string& b) {
  auto [x, y] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
  return x == a.end() && y == b.end() ? -1 : x - a.begin();
}

// Random texts of every kind of line end, empty-line runs, lines that begin
// like the signal, long lines and lines across the reader's buffer.
TEST(LineCollection, TakesRunsOfLinesAtOnceAsIfLineByLine) {
  std::mt19937 random(5);
  const std::vector<std::string> ends[] = {{"\r\n"}, {"\n"}, {"\r\n", "\n", "\r"}};
  const std::string letters = "abc <\t";
  for (int round = 0; round < 24; ++round) {
    const std::vector<std::string>& lineEnds = ends[round % 3];
    std::string signal = round % 2 ? "<<" : "";
    int lineCount = round < 6 ? 60000 : 3000;
    std::string source;
    for (int i = 0; i < lineCount; ++i) {
      int kind = random() % 100;
      if (kind < 10) {
        // an empty line
      } else if (kind < 13 && !signal.empty()) {
        source += random() % 2 ? "<<" : "<< \t";
      } else if (kind < 14) {
        source += std::string(random() % 3000, 'L');
      } else {
        int length = 1 + random() % 70;
        for (int k = 0; k < length; ++k) source += letters[random() % letters.size()];
      }
      source += lineEnds[random() % lineEnds.size()];
    }
    if (round % 4 == 3) source += '\x1a' + source.substr(0, 500);  // nothing of it is read
    Collected got = Collect(source, signal);
    Collected model = Model(source, signal);
    ASSERT_EQ(got.destinations.size(), model.destinations.size()) << "round " << round;
    for (size_t i = 0; i < got.destinations.size(); ++i)
      ASSERT_EQ(FirstDifference(got.destinations[i], model.destinations[i]), -1)
          << "round " << round << " piece " << i;
    EXPECT_EQ(got.report, model.report) << "round " << round;
  }
}

}  // namespace
