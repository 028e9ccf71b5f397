// Reading and writing text files: line ends, the end-of-text mark, and lines
// of any length, with read buffers small enough to cut lines and line ends apart.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <system_error>
#include <thread>

#include "text/decode/decoder.h"
#include "text/text_reader.h"
#include "text/text_writer.h"
#include "text/write_behind.h"
#if !defined(_WIN32)
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "actions/plain_lines.h"
#include "platform/processors.h"
#include "support/faulty_files.h"
#include "support/harness.h"
#include "support/line_reading.h"
#include "support/packing.h"
#include "support/reference_lines.h"

namespace {

// Reads the rest of the lines the way the actions do: a line, then whether
// the text has ended.
std::vector<std::string> ReadRest(TextReader& reader) {
  std::vector<std::string> lines;
  do {
    lines.emplace_back(ReadLine(reader));
  } while (!AtEndOfText(reader) && lines.size() < 1000);
  EXPECT_EQ(ReadLine(reader), "");
  return lines;
}

std::vector<std::string> ReadAll(const std::string& path, size_t bufferSize) {
  TextReader reader;
  EXPECT_EQ(OpenTextReader(reader, path, bufferSize), 0);
  std::vector<std::string> lines = ReadRest(reader);
  CloseTextReader(reader);
  return lines;
}

TEST(TextReader, LineEndsAndEndOfText) {
  using Lines = std::vector<std::string>;
  struct Case {
    std::string bytes;
    Lines lines;
  } cases[] = {
      {"", {""}},
      {"a", {"a"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb\n", {"a", "b"}},
      {"a\rb\r", {"a", "b"}},
      {"a\rb\nc\r\nd", {"a", "b", "c", "d"}},
      {"a\n\rb", {"a", "", "b"}},
      {"a\r\n\r\n", {"a", ""}},
      {"\r\n\r\n\r\n", {"", "", ""}},
      {"a\x1a"
       "b\r\nc",
       {"a"}},
      {"\x1a", {""}},
      {"a\r\n\x1a", {"a"}},
      {"a\r\x1a\r\n", {"a"}},
      {"a\r\n\x1a"
       "more",
       {"a"}},
      {"last line without end", {"last line without end"}},
      {"tab\tand  blanks  \r\n", {"tab\tand  blanks  "}},
  };
  TempDir dir;
  for (const Case& c : cases) {
    dir.Write("f", c.bytes);
    for (size_t bufferSize : {1, 2, 3, 5, 1 << 20})
      EXPECT_EQ(ReadAll(dir.Path("f"), bufferSize), c.lines)
          << "bytes '" << c.bytes << "' buffer " << bufferSize;
  }
}

TEST(TextReader, LongLinesArriveWhole) {
  TempDir dir;
  std::string longLine(100000, 'x');
  longLine[50000] = '{';
  dir.Write("f", "short\r\n" + longLine + "\r\n" + longLine + "\nend");
  for (size_t bufferSize : {7, 4096, 1 << 20}) {
    std::vector<std::string> lines = ReadAll(dir.Path("f"), bufferSize);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "short");
    EXPECT_EQ(lines[1], longLine);
    EXPECT_EQ(lines[2], longLine);
    EXPECT_EQ(lines[3], "end");
  }
}

// A line longer than the buffer comes in pieces that the buffer holds, and
// the pieces make the line; a line end that stands in the next buffer comes
// with an empty last piece.
TEST(TextReader, ALongLineComesInPieces) {
  TempDir dir;
  std::string longLine;
  for (int i = 0; longLine.size() < 10000; ++i) longLine += std::to_string(i) + " ";
  for (const char* end : {"\r\n", "\n", "\r"}) {
    dir.Write("f", longLine + end + "next");
    for (size_t bufferSize : {64, 100, 4096, 1 << 20}) {
      TextReader reader;
      ASSERT_EQ(OpenTextReader(reader, dir.Path("f"), bufferSize), 0);
      std::string joined;
      size_t pieces = 0;
      for (bool ended = false; !ended; ++pieces) {
        std::string_view piece = ReadLinePiece(reader, ended);
        EXPECT_LE(piece.size(), bufferSize);
        joined += piece;
      }
      EXPECT_EQ(joined, longLine) << bufferSize;
      EXPECT_GE(pieces, longLine.size() / bufferSize) << bufferSize;
      EXPECT_FALSE(AtEndOfText(reader));
      EXPECT_EQ(ReadLine(reader), "next");
      EXPECT_TRUE(AtEndOfText(reader));
      CloseTextReader(reader);
    }
  }
}

// Reads the file line by line and, where `plain` is set, also in runs of
// plain lines under random rules at random points. Every run is checked
// against its rule.
std::vector<std::string> ReadMixed(const std::string& path, size_t bufferSize, bool plain,
                                   std::mt19937& random) {
  TextReader reader;
  EXPECT_EQ(OpenTextReader(reader, path, bufferSize), 0);
  std::vector<std::string> lines;
  for (;;) {
    PlainLineRule rule;
    rule.maxLines = random() % 2 ? SIZE_MAX : 1 + random() % 40;
    rule.refusedFirst = random() % 2 ? '<' : -1;
    rule.spacedEmpty = random() % 2;
    std::string run;
    size_t count = plain && random() % 2 ? ReadPlainLinesInto(reader, rule, run) : 0;
    if (count == 0) {
      EXPECT_EQ(run, "");
      lines.emplace_back(ReadLine(reader));
    } else {
      EXPECT_LE(count, rule.maxLines);
      std::vector<std::string> taken;
      for (size_t at = 0; at < run.size();) {
        size_t end = run.find("\r\n", at);
        EXPECT_NE(end, std::string::npos);
        if (end == std::string::npos) break;
        taken.push_back(run.substr(at, end - at));
        at = end + 2;
      }
      EXPECT_EQ(taken.size(), count);
      for (size_t i = 0; i < taken.size(); ++i) {
        const std::string& line = taken[i];
        if (rule.spacedEmpty) {
          EXPECT_FALSE((i == 0 || i + 1 == taken.size()) && line.empty());
          EXPECT_FALSE(i > 0 && line.empty() && taken[i - 1].empty());
        }
        EXPECT_FALSE(rule.refusedFirst >= 0 &&
                     line.starts_with(static_cast<char>(rule.refusedFirst)));
      }
      lines.insert(lines.end(), taken.begin(), taken.end());
    }
    if (AtEndOfText(reader)) break;
  }
  EXPECT_EQ(ReadLine(reader), "");
  CloseTextReader(reader);
  return lines;
}

// Random texts of lines of every length with one kind of line end or all
// kinds mixed, with blanks and tabs, some with a character 26.
TEST(TextReader, RandomTextsAreSplitAsASimpleSplitterSplitsThem) {
  std::mt19937 random(11);
  const std::vector<std::string> ends[] = {{"\r\n"}, {"\n"}, {"\r\n", "\n", "\r"}};
  const std::string letters[] = {"ab <\t", "abcdefgh <012*"};
  TempDir dir;
  for (int round = 0; round < 120; ++round) {
    const std::vector<std::string>& lineEnds = ends[round % 3];
    const std::string& chars = letters[round / 3 % 2];
    std::string bytes;
    for (int lines = random() % 150; lines > 0; --lines) {
      int kind = random() % 100;
      int length = kind < 15 ? 0 : kind < 18 ? 64 + random() % 3000 : 1 + random() % 80;
      for (int k = 0; k < length; ++k) bytes += chars[random() % chars.size()];
      if (lines > 1 || random() % 2) bytes += lineEnds[random() % lineEnds.size()];
    }
    if (round % 10 == 9) bytes.insert(random() % (bytes.size() + 1), "\x1a");
    dir.Write("f", bytes);
    const std::vector<std::string> expected = ReferenceLines(bytes);
    for (size_t bufferSize : {1, 2, 63, 64, 65, 200, 4096, 1 << 20}) {
      for (bool plain : {false, true}) {
        ASSERT_EQ(ReadMixed(dir.Path("f"), bufferSize, plain, random), expected)
            << "round " << round << " buffer " << bufferSize << " plain " << plain;
      }
    }
  }
}

// The scanners' view of the buffer: consuming all of it reads the next part,
// and the end of the text is noted after the bytes consumed, as after a line.
TEST(TextReader, ConsumedBytesAreReadPastAndTheEndIsNoted) {
  TempDir dir;
  struct Case {
    std::string bytes;
    size_t bufferSize;
    std::vector<size_t> consumed;  // bytes consumed in turn, each from the view's start
    bool ended;                    // AtEndOfText after them
    std::string lineAfter;         // the line read then
  } cases[] = {
      {"ab\r\ncd\r\nef", 4, {4, 4}, false, "ef"},
      {"ab\r\ncd\r\n\x1a"
       "ef",
       4,
       {4, 4},
       true,
       ""},
      {"ab\n\x1a"
       "ef",
       64,
       {3},
       true,
       ""},
      {"ab\r\n", 64, {4}, true, ""},
      {"ab\r\ncd\r\n", 64, {4}, false, "cd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << '"' << c.bytes << "\", buffer " << c.bufferSize);
    dir.Write("f", c.bytes);
    TextReader reader;
    ASSERT_EQ(OpenTextReader(reader, dir.Path("f"), c.bufferSize), 0);
    size_t at = 0;
    for (size_t count : c.consumed) {
      ASSERT_EQ(BufferedText(reader).substr(0, count), c.bytes.substr(at, count));
      ConsumeText(reader, count);
      at += count;
    }
    EXPECT_EQ(AtEndOfText(reader), c.ended);
    if (c.ended) {
      EXPECT_EQ(BufferedText(reader), "");
    }
    EXPECT_EQ(ReadLine(reader), c.lineAfter);
    EXPECT_TRUE(AtEndOfText(reader));
    CloseTextReader(reader);
  }
}

TEST(TextReader, MissingFileAndDirectoryCannotBeOpened) {
  TempDir dir;
  TextReader reader;
  EXPECT_EQ(OpenTextReader(reader, dir.Path("missing")), kMissingFileError);
  EXPECT_EQ(OpenTextReader(reader, dir.Path("missing/x")), kMissingDirectoryError);
  EXPECT_EQ(OpenTextReader(reader, dir.path), kIsDirectoryError);
}

TEST(TextReader, ReadsThatGiveFewBytesAtATimeChangeNothing) {
  TempDir dir;
  const std::string bytes = "a\r\nbb\rccc\n\r\n" + std::string(300, 'd') + "\r\ne\x1a" + "f";
  dir.Write("f", bytes);
  for (size_t piece : {1, 2, 7}) {
    FaultyFiles faults;
    faults.Fail(dir.Path("f"), {.readPiece = piece});
    EXPECT_EQ(ReadAll(dir.Path("f"), 1 << 20), ReferenceLines(bytes)) << piece;
    EXPECT_EQ(faults.faultedOpens, 1);
  }
}

// A file's first bytes are gathered from as many reads as they take, up to
// the count asked, the buffer's size or the end of the file; its lines are
// the same. The first read of a plain file gives what was read on open to
// know its format, and what one read after it brings.
TEST(TextReader, TheFirstBytesAreGatheredHoweverFewEachReadGives) {
  TempDir dir;
  const std::string bytes = "\x1F\x8C\x08 gz\r\nmore\r\n";
  dir.Write("f", bytes);
  dir.Write("short", "ab\r");
  struct Case {
    const char* file;
    size_t piece, bufferSize;
  };
  const Case cases[] = {
      {"f", 1, 1 << 20}, {"f", 3, 1 << 20}, {"f", 0, 1 << 20}, {"f", 1, 4}, {"short", 1, 1 << 20},
  };
  const size_t peek = LongestFormatStart();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.file << ", " << c.piece << " bytes a read, a buffer of " << c.bufferSize);
    FaultyFiles faults;
    faults.Fail(dir.Path(c.file), {.readPiece = c.piece});
    TextReader reader;
    ASSERT_EQ(OpenTextReader(reader, dir.Path(c.file), c.bufferSize), 0);
    const std::string file = dir.Read(c.file);
    const size_t piece = c.piece != 0 ? c.piece : file.size();  // 0: one read brings it all
    size_t first = std::min({file.size(), c.bufferSize, peek + piece});
    EXPECT_EQ(BufferedText(reader).size(), first);  // what the first read brought
    size_t gathered = first;
    while (gathered < 10 && gathered < c.bufferSize && gathered < file.size())
      gathered = std::min({gathered + piece, c.bufferSize, file.size()});
    EXPECT_EQ(GatherText(reader, 10), file.substr(0, gathered));
    EXPECT_EQ(ReadRest(reader), ReferenceLines(dir.Read(c.file)));
    EXPECT_EQ(ReadError(reader), 0);
    CloseTextReader(reader);
  }
}

// A read that fails while the first bytes are gathered is met where the
// bytes before it run out, as it would be without gathering: the lines
// before it are whole, the one it cuts short is known to be cut.
TEST(TextReader, AReadThatFailsWhileGatheringIsMetAfterTheBytesBeforeIt) {
  TempDir dir;
  dir.Write("f", "one\r\ntwo\r\n");
  FaultyFiles faults;
  faults.Fail(dir.Path("f"), {.readAfter = 6, .readPiece = 4});
  TextReader reader;
  ASSERT_EQ(OpenTextReader(reader, dir.Path("f")), 0);
  EXPECT_EQ(GatherText(reader, 10), "one\r\nt");
  EXPECT_EQ(ReadError(reader), 0);
  EXPECT_EQ(ReadLine(reader), "one");
  EXPECT_FALSE(AtEndOfText(reader));
  EXPECT_EQ(ReadError(reader), 0);
  EXPECT_EQ(ReadLine(reader), "t");
  EXPECT_TRUE(AtEndOfText(reader));
  EXPECT_EQ(ReadError(reader), kReadFaultError);
  EXPECT_TRUE(LastLineCut(reader));
  CloseTextReader(reader);
}

TEST(TextReader, AFailedReadEndsTheTextAndIsKept) {
  TempDir dir;
  dir.Write("f", "one\r\ntwo\r\nthree\r\n");
  FaultyFiles faults;
  faults.Fail(dir.Path("f"), {.readAfter = 7});
  TextReader reader;
  ASSERT_EQ(OpenTextReader(reader, dir.Path("f"), 4), 0);
  EXPECT_EQ(ReadLine(reader), "one");
  EXPECT_FALSE(AtEndOfText(reader));
  EXPECT_EQ(ReadLine(reader), "tw");
  EXPECT_TRUE(AtEndOfText(reader));
  EXPECT_EQ(ReadError(reader), kReadFaultError);
  CloseTextReader(reader);
}

// Buffers large enough to be read ahead: the lines are those of the bytes
// before the failure, whether the failed read is made in place (after a
// short read) or ahead (after a full one).
TEST(TextReader, AFailedReadAheadEndsTheTextWhereTheReadFailed) {
  TempDir dir;
  std::string bytes;
  for (int i = 0; bytes.size() < 4 * kReadAheadSize; ++i)
    bytes += std::string(i % 300, 'a' + i % 26) + (i % 3 == 0 ? "\n" : "\r\n");
  dir.Write("f", bytes);
  for (long long readAfter : {kReadAheadSize + 100, 2 * kReadAheadSize, 3 * kReadAheadSize + 7}) {
    FaultyFiles faults;
    faults.Fail(dir.Path("f"), {.readAfter = readAfter});
    TextReader reader;
    ASSERT_EQ(OpenTextReader(reader, dir.Path("f"), kReadAheadSize), 0);
    std::vector<std::string> lines;
    while (!AtEndOfText(reader)) lines.emplace_back(ReadLine(reader));
    EXPECT_EQ(ReadError(reader), kReadFaultError) << readAfter;
    EXPECT_EQ(lines, ReferenceLines(bytes.substr(0, readAfter))) << readAfter;
    CloseTextReader(reader);
  }
}

TEST(TextWriter, WritesCrLfAndAppendsAfterCuttingTheEndMark) {
  TempDir dir;
  TextWriter writer;
  ASSERT_EQ(CreateTextFile(writer, dir.Path("out")), 0);
  WriteText(writer, "one");
  WriteLineEnd(writer);
  EXPECT_EQ(CloseTextWriter(writer), 0);
  EXPECT_EQ(dir.Read("out"), "one\r\n");

  // A mark within the last 128 bytes is cut, with everything after it.
  dir.Write("old", std::string(200, 'a') + "\x1a" + "junk");
  ASSERT_EQ(AppendTextFile(writer, dir.Path("old")), 0);
  WriteText(writer, "new");
  EXPECT_EQ(CloseTextWriter(writer), 0);
  EXPECT_EQ(dir.Read("old"), std::string(200, 'a') + "new");

  // A mark further back than 128 bytes is kept.
  std::string far = "a\x1a" + std::string(200, 'b');
  dir.Write("far", far);
  ASSERT_EQ(AppendTextFile(writer, dir.Path("far")), 0);
  WriteText(writer, "c");
  EXPECT_EQ(CloseTextWriter(writer), 0);
  EXPECT_EQ(dir.Read("far"), far + "c");

  // The window's edge: a mark that is the 128th byte from the end is cut, the 129th is kept.
  for (size_t fromEnd : {128, 129}) {
    std::string edge =
        "x" + std::string(300 - fromEnd, 'a') + "\x1a" + std::string(fromEnd - 1, 'b');
    ASSERT_EQ(edge.size(), 301u);
    dir.Write("edge", edge);
    ASSERT_EQ(AppendTextFile(writer, dir.Path("edge")), 0);
    WriteText(writer, "c");
    EXPECT_EQ(CloseTextWriter(writer), 0);
    EXPECT_EQ(dir.Read("edge"), fromEnd == 128 ? edge.substr(0, 301 - 128) + "c" : edge + "c")
        << fromEnd;
  }

  // Creating empties an existing file.
  ASSERT_EQ(CreateTextFile(writer, dir.Path("far")), 0);
  EXPECT_EQ(CloseTextWriter(writer), 0);
  EXPECT_EQ(dir.Read("far"), "");
}

// Texts longer than the writer's buffer, and text built in the room it gives.
TEST(TextWriter, LongTextsAndTextBuiltInPlaceArriveWhole) {
  TempDir dir;
  TextWriter writer;
  ASSERT_EQ(CreateTextFile(writer, dir.Path("out")), 0);
  std::string expected;
  for (int i = 0; i < 3; ++i) {
    std::string text(kWriteSize + kMaxWriteRoom + 12345 * i, static_cast<char>('a' + i));
    WriteText(writer, text);
    expected += text;
    char* room = WriteRoom(writer, 100);
    std::memcpy(room, "built in place", 14);
    Wrote(writer, 14);
    expected += "built in place";
  }
  EXPECT_EQ(CloseTextWriter(writer), 0);
  EXPECT_EQ(dir.Read("out"), expected);
}

// Room past kMaxWriteRoom would run past the buffer: asking for it ends the
// program in every build, NDEBUG or not.
TEST(TextWriterDeathTest, RoomPastTheMostEndsTheProgram) {
  TempDir dir;
  TextWriter writer;
  ASSERT_EQ(CreateTextFile(writer, dir.Path("out")), 0);
  EXPECT_NE(WriteRoom(writer, kMaxWriteRoom), nullptr);
  EXPECT_DEATH(WriteRoom(writer, kMaxWriteRoom + 1), "");
  EXPECT_EQ(CloseTextWriter(writer), 0);
}

// What was written after a point is taken back: from the buffer while it is
// there, and writing goes on; from the file once it was handed over, and then
// nothing more is written. After an appended file's old content as after nothing.
TEST(TextWriter, TakesBackWhatWasWrittenAfterAPoint) {
  const std::string kept = "kept\r\n", big(kWriteSize + kMaxWriteRoom, 'x');
  for (bool append : {false, true}) {
    for (bool handedOver : {false, true}) {
      SCOPED_TRACE(testing::Message() << append << handedOver);
      TempDir dir;
      dir.Write("out", "old\x1a");
      TextWriter writer;
      ASSERT_EQ((append ? AppendTextFile : CreateTextFile)(writer, dir.Path("out")), 0);
      WriteText(writer, kept);
      uint64_t point = WrittenSoFar(writer);
      EXPECT_EQ(point, kept.size());
      WriteText(writer, handedOver ? big : "dropped");
      EXPECT_EQ(TakeBackTo(writer, point), 0);
      WriteText(writer, "after");
      EXPECT_EQ(CloseTextWriter(writer), 0);
      EXPECT_EQ(dir.Read("out"), (append ? "old" : "") + kept + (handedOver ? "" : "after"));
    }
  }
}

TEST(TextWriter, ReportsAFailedWriteOrCloseAtClose) {
  TempDir dir;
  FaultyFiles faults;
  faults.Fail(dir.Path("full.txt"), {.writeAfter = 3});
  faults.Fail(dir.Path("unclosed.txt"), {.closeError = kDiskFullError});
  TextWriter writer;
  ASSERT_EQ(CreateTextFile(writer, dir.Path("full.txt")), 0);
  WriteText(writer, "games");
  EXPECT_EQ(FlushTextWriter(writer), kDiskFullError);
  WriteText(writer, "more");
  EXPECT_EQ(CloseTextWriter(writer), kDiskFullError);
  EXPECT_EQ(dir.Read("full.txt"), "gam") << "nothing is written after the first failure";

  ASSERT_EQ(CreateTextFile(writer, dir.Path("unclosed.txt")), 0);
  WriteText(writer, "games");
  EXPECT_EQ(CloseTextWriter(writer), kDiskFullError);
  EXPECT_EQ(CloseTextWriter(writer), NotOpenError());
}

// A change of file does not wait, but the next file is opened only after the
// one before is closed, and only when everything before it succeeded; the
// outcome tells which file failed, and how. Each file gets more than the
// writer hands on at once, so that writes are under way at the change.
TEST(TextWriter, ChangesFileInOrderAndStopsAtTheFirstFailure) {
  const std::string big(kWriteSize + 100, 'x');
  struct Case {
    const char* what;
    FileFault fault;      // for file 1
    bool oneIsDirectory;  // file 1 cannot be opened
    int error;            // the outcome: 0, or the failure...
    bool openFailed;
    uint32_t closed;  // ...and the file it stopped at
  };
  const Case cases[] = {
      {"all succeed", {}, false, 0, false, 2},
      {"a write of file 1 fails", {.writeAfter = 10}, false, kDiskFullError, false, 1},
      {"the close of file 1 fails",
       {.closeError = kReadFaultError},
       false,
       kReadFaultError,
       false,
       1},
      {"file 1 cannot be opened", {}, true, -1, true, 1},
  };
  for (const Case& c : cases) {
    OnBothIoPaths([&](bool) {
      SCOPED_TRACE(c.what);
      TempDir dir;
      FaultyFiles faults;
      faults.Fail(dir.Path("f1"), c.fault);
      if (c.oneIsDirectory) {
        ASSERT_TRUE(MakeDirectory(dir.Path("f1")));
      }
      dir.Write("f2", "old\x1a");
      TextWriter writer;
      ASSERT_EQ(CreateTextFile(writer, dir.Path("f0")), 0);
      WriteText(writer, big);
      HoldReport(writer, 10);  // each file's report waits for its bytes
      ChangeTextFile(writer, dir.Path("f1"), false);
      WriteText(writer, big);
      HoldReport(writer, 11);
      ChangeTextFile(writer, dir.Path("f2"), true);
      WriteText(writer, "end");
      HoldReport(writer, 12);
      EXPECT_EQ(CurrentFile(writer), 2u);
      const int flushed = FlushTextWriter(writer);
      const WriteProgress progress = WriteOutcome(writer);
      EXPECT_EQ(flushed, progress.error);
      EXPECT_EQ(WriterError(writer), progress.error);
      // Only the reports of the files whose bytes are confirmed come back, in order.
      std::vector<uint64_t> confirmed;
      for (HeldReport report; TakeConfirmedReport(writer, progress, report);) {
        EXPECT_EQ(report.file, report.count - 10);
        confirmed.push_back(report.count);
      }
      // A failed close comes after the file's bytes, which are confirmed.
      std::vector<uint64_t> due = {10};
      if (c.error == 0 || c.fault.closeError != 0) due.push_back(11);
      if (c.error == 0) due.push_back(12);
      EXPECT_EQ(confirmed, due);
      EXPECT_EQ(HoldsReports(writer), c.error != 0) << "the reports after the failure wait on";
      ReleaseClosedFiles(writer, progress.closed);
      EXPECT_EQ(FirstUnreleasedFile(writer), progress.closed);
      if (c.error >= 0) {
        EXPECT_EQ(progress.error, c.error);
      }
      EXPECT_EQ(progress.error != 0, c.error != 0);
      EXPECT_EQ(progress.openFailed, c.openFailed);
      EXPECT_EQ(progress.closed, c.closed);
      EXPECT_EQ(CloseTextWriter(writer), progress.error);
      EXPECT_EQ(dir.Read("f0"), big);
      if (c.error == 0) {
        EXPECT_EQ(progress.inFile, 3u);
        EXPECT_EQ(dir.Read("f1"), big);
        EXPECT_EQ(dir.Read("f2"), "oldend");
      } else {
        if (!c.oneIsDirectory) {
          EXPECT_TRUE(big.starts_with(dir.Read("f1")));
        }
        EXPECT_EQ(dir.Read("f2"), "old\x1a") << "opened after a failure";
      }
    });
  }
}

// With one processor to run on, every read and write is made by the calling
// thread, with the same outcome; otherwise the parts read ahead and the
// buffers handed on are read and written by threads of their own.
TEST(TextFiles, OnOneProcessorTheCallingThreadReadsAndWritesEverything) {
  TempDir dir;
  std::string text;
  for (int i = 0; text.size() < 5 * kWriteSize; ++i) text += std::string(i % 200, 'x') + "\r\n";
  dir.Write("in", text);
  OnBothIoPaths([&](bool oneProcessor) {
    FaultyFiles faults;  // no fault: it only notes which threads make the calls
    faults.Fail(dir.Path("in"), {});
    faults.Fail(dir.Path("out"), {});
    TextReader reader;
    TextWriter writer;
    ASSERT_EQ(OpenTextReader(reader, dir.Path("in"), kReadAheadSize), 0);
    ASSERT_EQ(CreateTextFile(writer, dir.Path("out")), 0);
    while (!AtEndOfText(reader)) {
      WriteText(writer, ReadLine(reader));
      WriteLineEnd(writer);
    }
    EXPECT_EQ(CloseTextWriter(writer), 0);
    CloseTextReader(reader);
    EXPECT_EQ(dir.Read("out"), text);
    EXPECT_EQ(faults.CallingThreads() == 1, oneProcessor || UsableProcessors() < 2)
        << faults.CallingThreads() << " threads, one processor " << oneProcessor;
  });
}

// Text past the size from which a file reserves space.
std::string TextPastReserveFrom() {
  std::string text;
  while (text.size() < kReserveFrom + 3 * kWriteSize + 12345) text += std::string(97, 'g') + "\r\n";
  return text;
}

// Space is reserved ahead of the writes to a new or emptied file on xfs: a
// refused reservation ends every run exactly as it would end without one, and
// what is reserved past the end is given back at close, where a failure to
// set the size is the file's failure.
TEST(TextWriter, ReservedSpaceChangesNoOutcomeAndIsGivenBackAtClose) {
  const std::string old = "old\r\n";
  const std::string text = TextPastReserveFrom();
  const long long partWritten = kReserveFrom + kWriteSize + kWriteSize / 2;
  struct Case {
    bool append;
    int reserveError, truncateError;
    long long writeAfter;
    int closed;  // what the close gives
  } cases[] = {
      {false, 0, 0, -1, 0},
      {false, kDiskFullError, 0, -1, 0},
      {false, 0, 0, partWritten, kDiskFullError},
      {false, kDiskFullError, 0, partWritten, kDiskFullError},
      {false, 0, kReadFaultError, -1, kReadFaultError},
      {true, 0, 0, -1, 0},
      {true, 0, 0, partWritten, kDiskFullError},
      {true, 0, kReadFaultError, -1, 0},  // nothing reserved: no size to set
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "append " << c.append << ", reserve error " << c.reserveError
                                    << ", truncate error " << c.truncateError
                                    << ", write fails after " << c.writeAfter);
    TempDir dir;
    const std::string start = c.append ? old : "";
    dir.Write("out", start);  // opened without a cut, which the truncate fault would fail
    FaultyFiles faults;
    faults.fileSystem = RawFileSystem::kXfs;
    faults.Fail(dir.Path("out"), {.writeAfter = c.writeAfter,
                                  .reserveError = c.reserveError,
                                  .truncateError = c.truncateError});
    TextWriter writer;
    ASSERT_EQ((c.append ? AppendTextFile : CreateTextFile)(writer, dir.Path("out")), 0);
    WriteText(writer, text);
    EXPECT_EQ(CloseTextWriter(writer), c.closed);
    // An appended file reserves nothing (one marked append-only could not
    // have its size set at close).
    EXPECT_EQ(faults.reserves > 0, !c.append);
    const std::string expected = start + (c.writeAfter < 0 ? text : text.substr(0, c.writeAfter));
    EXPECT_EQ(dir.Read("out"), expected);
#if !defined(_WIN32)
    struct stat st;
    ASSERT_EQ(stat(dir.Path("out").c_str(), &st), 0);
    // Without the size set at close the file would keep megabytes past its end.
    if (c.truncateError == 0) {
      EXPECT_LE(static_cast<long long>(st.st_blocks) * 512,
                static_cast<long long>(expected.size()) + (64 << 10));
    }
#endif
  }
}

// A change to a file the writer opened earlier, under another name, is
// refused before the file is touched, unless it is for appending: whether
// that file was opened in place or by the writer's thread.
TEST(TextWriter, AChangeToAFileItOpenedEarlierIsRefusedUnlessItAppends) {
  struct Case {
    const char* name;  // the third file, another name for the first or the second
    bool append;
    int error;
  };
  const Case cases[] = {
      {"./f0", false, kOpenedEarlier},
      {"./f1", false, kOpenedEarlier},
      {"./f1", true, 0},
  };
  for (const Case& c : cases) {
    OnBothIoPaths([&](bool oneProcessor) {
      SCOPED_TRACE(testing::Message() << c.name << (c.append ? ", appending" : "")
                                      << (oneProcessor ? ", on one processor" : ""));
      TempDir dir;
      TextWriter writer;
      ASSERT_EQ(CreateTextFile(writer, dir.Path("f0")), 0);
      WriteText(writer, "zero");
      ChangeTextFile(writer, dir.Path("f1"), false);
      WriteText(writer, "one");
      ChangeTextFile(writer, dir.Path(c.name), c.append);
      WriteText(writer, "two");
      EXPECT_EQ(FlushTextWriter(writer), c.error);
      const WriteProgress progress = WriteOutcome(writer);
      EXPECT_EQ(progress.error, c.error);
      EXPECT_EQ(progress.openFailed, c.error != 0);
      EXPECT_EQ(progress.closed, 2u);
      WriteText(writer, "three");
      EXPECT_EQ(CloseTextWriter(writer), c.error);
      EXPECT_EQ(dir.Read("f0"), "zero");
      EXPECT_EQ(dir.Read("f1"), c.error == 0 ? "onetwothree" : "one");
    });
  }
}

// The space reserved past a file's end is given back when the writer goes on
// to the next file: by the writer's thread, or in place on one processor.
TEST(TextWriter, ReservedSpaceIsGivenBackAtEachChangeOfFile) {
  const std::string text = TextPastReserveFrom();
  OnBothIoPaths([&](bool) {
    TempDir dir;
    FaultyFiles faults;
    faults.fileSystem = RawFileSystem::kXfs;
    TextWriter writer;
    ASSERT_EQ(CreateTextFile(writer, dir.Path("f0")), 0);
    WriteText(writer, text);
    ChangeTextFile(writer, dir.Path("f1"), false);
    WriteText(writer, text);
    ChangeTextFile(writer, dir.Path("f2"), false);
    WriteText(writer, "end");
    EXPECT_EQ(CloseTextWriter(writer), 0);
    for (const char* name : {"f0", "f1"}) {
      EXPECT_EQ(dir.Read(name), text) << name;
      // Kept, the reservation would be some mebibytes past the end.
      EXPECT_LE(AllocatedBytes(dir.Path(name)), static_cast<long long>(text.size()) + (64 << 10))
          << name;
    }
    EXPECT_EQ(dir.Read("f2"), "end");
    EXPECT_GT(faults.reserves, 0);
  });
}

// Space is reserved only on xfs, and there only for a file that reaches
// kReserveFrom; on every other kind of file system the file is written
// without, as a smaller one everywhere.
TEST(TextWriter, ReservesSpaceOnlyOnXfsAndOnlyForALargeFile) {
  const std::string large = TextPastReserveFrom(), small = large.substr(0, kReserveFrom - 1);
  const struct {
    RawFileSystem kind;
    const std::string& text;
    bool reserves;
  } cases[] = {
      {RawFileSystem::kXfs, large, true},    {RawFileSystem::kXfs, small, false},
      {RawFileSystem::kExt4, large, false},  {RawFileSystem::kBtrfs, large, false},
      {RawFileSystem::kTmpfs, large, false}, {RawFileSystem::kOther, large, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "kind " << static_cast<int>(c.kind) << ", " << c.text.size() << " bytes");
    TempDir dir;
    FaultyFiles faults;
    faults.fileSystem = c.kind;
    TextWriter writer;
    ASSERT_EQ(CreateTextFile(writer, dir.Path("out")), 0);
    WriteText(writer, c.text);
    EXPECT_EQ(CloseTextWriter(writer), 0);
    EXPECT_EQ(faults.reserves > 0, c.reserves);
    EXPECT_EQ(std::filesystem::file_size(dir.Path("out")), c.text.size());
  }
}

#if defined(__linux__)
// The system tells a file on /dev/shm is on tmpfs, and a large file written
// there reserves nothing.
TEST(TextWriter, AFileOnTmpfsIsToldAsSuchAndReservesNothing) {
  char made[] = "/dev/shm/parvex-test-XXXXXX";
  ASSERT_NE(mkdtemp(made), nullptr);
  const std::string path = std::string(made) + "/out";
  {
    FaultyFiles faults;
    RawFile file;
    ASSERT_EQ(RawOpen(path, RawOpenMode::kWrite, file), 0);
    EXPECT_EQ(RawFileSystemOf(file), RawFileSystem::kTmpfs);
    EXPECT_EQ(RawClose(file), 0);
    const std::string text = TextPastReserveFrom();
    TextWriter writer;
    ASSERT_EQ(CreateTextFile(writer, path), 0);
    WriteText(writer, text);
    EXPECT_EQ(CloseTextWriter(writer), 0);
    EXPECT_EQ(faults.reserves, 0);
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(static_cast<size_t>(st.st_size), text.size());
  }
  unlink(path.c_str());
  rmdir(made);
}
#endif

// After a failed write the file holds what reached it before the failure; a
// take-back to a point within that cuts it there exactly, and one past it
// cuts nothing and gives the failure. After an appended file's old content as
// after nothing. The failure is not seen before the take-back looks for it.
TEST(TextWriter, AfterAFailedWriteTakesBackToExactlyThePointWithinWhatReachedTheFile) {
  const std::string old = "old\r\n";
  std::string text;
  while (text.size() < 2 * kWriteSize + 777) text += std::string(97, 't') + "\r\n";
  const uint64_t reached = kWriteSize + 1000;  // the write fails after these
  const uint64_t points[] = {0,       reached - 1000, reached - 1,
                             reached, reached + 1,    reached + kWriteSize / 2};
  OnBothIoPaths([&](bool) {
    for (bool append : {false, true}) {
      for (uint64_t point : points) {
        SCOPED_TRACE(testing::Message() << "append " << append << ", point " << point);
        TempDir dir;
        dir.Write("out", old);
        FaultyFiles faults;
        faults.Fail(dir.Path("out"), {.writeAfter = static_cast<long long>(reached)});
        TextWriter writer;
        ASSERT_EQ((append ? AppendTextFile : CreateTextFile)(writer, dir.Path("out")), 0);
        WriteText(writer, text);
        EXPECT_EQ(TakeBackTo(writer, point), point <= reached ? 0 : kDiskFullError);
        EXPECT_EQ(CloseTextWriter(writer), kDiskFullError);
        const std::string held = dir.Read("out"),
                          expected = (append ? old : "") + text.substr(0, std::min(point, reached));
        EXPECT_TRUE(held == expected)
            << held.size() << " bytes, " << expected.size() << " expected";
      }
    }
  });
}

// Without a second thread (here the address space has no room for its
// stack) every read and write is made in place, with the same outcome.
#if !defined(_WIN32) && !defined(PARVEX_SANITIZED) && !defined(__SANITIZE_ADDRESS__) && \
    !defined(__SANITIZE_THREAD__)
TEST(TextFilesDeathTest, ReadAndWriteInPlaceWhenNoThreadCanBeStarted) {
  TempDir dir;
  const std::string line = std::string(99, 'g') + "\r\n";
  std::string text;
  while (text.size() < 5 * kWriteSize) text += line;
  dir.Write("in", text);
  EXPECT_EXIT(
      {
        TextReader reader;
        TextWriter writer;
        if (CreateTextFile(writer, dir.Path("out")) != 0) std::_Exit(2);
        long pages = 0;
        std::ifstream("/proc/self/statm") >> pages;
        rlimit limit{};
        limit.rlim_cur = limit.rlim_max = pages * sysconf(_SC_PAGESIZE) + (1 << 20);
        if (setrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(3);
        if (OpenTextReader(reader, dir.Path("in"), kReadAheadSize) != 0) std::_Exit(2);
        while (!AtEndOfText(reader)) {
          WriteText(writer, ReadLine(reader));
          WriteLineEnd(writer);
        }
        if (ReadError(reader) != 0 || CloseTextWriter(writer) != 0) std::_Exit(4);
        CloseTextReader(reader);
        try {
          std::thread([] {}).join();
          std::_Exit(5);  // a thread could be started after all: nothing was shown
        } catch (const std::system_error&) {
        }
        std::_Exit(0);
      },
      testing::ExitedWithCode(0), "");
  EXPECT_EQ(dir.Read("out"), text);
}
#endif

}  // namespace

namespace {

// The bytes read are the file's own: a compressed file's compressed bytes,
// all of them once its text is read to the end; none before the open.
TEST(SourceBytesRead, CountsTheFilesOwnBytes) {
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "line " + std::to_string(i) + "\n";
  std::vector<std::string> files = {text};
  for (Packing packing : AllPackings()) files.push_back(Pack(packing, text));
  for (const std::string& bytes : files) {
    TempDir dir;
    dir.Write("source", bytes);
    TextReader reader;
    EXPECT_EQ(SourceBytesRead(reader), 0u);
    ASSERT_EQ(OpenTextReader(reader, dir.Path("source"), 4096), 0);
    EXPECT_LE(SourceBytesRead(reader), bytes.size());
    size_t lines = 0;
    for (bool ended = false; !AtEndOfText(reader); lines += ended) ReadLinePiece(reader, ended);
    EXPECT_EQ(lines, 20000u);
    EXPECT_EQ(SourceBytesRead(reader), bytes.size());
    CloseTextReader(reader);
  }
}

}  // namespace
