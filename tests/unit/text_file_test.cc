// Reading and writing text files: line ends, the end-of-text mark, and lines
// of any length, with read buffers small enough to cut lines and line ends apart.
#include "platform/text_file.h"

#include <gtest/gtest.h>

#include "e2e/harness.h"

namespace {

// Reads lines the way the actions do: a line, then whether the text has ended.
std::vector<std::string> ReadAll(const std::string& path, size_t bufferSize) {
  TextReader reader;
  EXPECT_EQ(OpenTextReader(reader, path, bufferSize), 0);
  std::vector<std::string> lines;
  do {
    lines.emplace_back(ReadTextLine(reader));
  } while (!AtEndOfText(reader) && lines.size() < 1000);
  EXPECT_EQ(ReadTextLine(reader), "");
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

TEST(TextReader, MissingFileAndDirectoryCannotBeOpened) {
  TempDir dir;
  TextReader reader;
  EXPECT_EQ(OpenTextReader(reader, dir.Path("missing")), ENOENT);
  EXPECT_EQ(OpenTextReader(reader, dir.path), EISDIR);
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

  // Creating empties an existing file.
  ASSERT_EQ(CreateTextFile(writer, dir.Path("far")), 0);
  EXPECT_EQ(CloseTextWriter(writer), 0);
  EXPECT_EQ(dir.Read("far"), "");
}

TEST(TextWriter, ReportsAFailedWriteAtClose) {
  TextWriter writer;
  ASSERT_EQ(CreateTextFile(writer, "/dev/full"), 0);
  WriteText(writer, "games");
  EXPECT_EQ(CloseTextWriter(writer), ENOSPC);
}

}  // namespace
