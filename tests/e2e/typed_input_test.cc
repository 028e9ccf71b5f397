// What standard input brings the real binary: lines of any length, a
// byte-order mark, input that comes a byte at a time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/harness.h"

namespace {

// A run and what it left in its directory.
struct Outcome {
  std::string output;
  int status;
  std::vector<std::string> names;
  std::string destination;  // Trial.txt
};

Outcome RunInCombineDir(const std::string& typed, const RunOptions& options = {}) {
  TempDir dir;
  dir.Write("Trial01.txt", "one\r\n");
  dir.Write("Trial02.txt", "two\r\n");
  RunResult run = RunParvex(dir, {}, typed, options);
  return {run.output, run.status, dir.List(), dir.Read("Trial.txt")};
}

void ExpectSameOutcome(const Outcome& got, const Outcome& expected) {
  EXPECT_EQ(got.output, expected.output);
  EXPECT_EQ(got.status, expected.status);
  EXPECT_EQ(got.names, expected.names);
  EXPECT_EQ(got.destination, expected.destination);
}

std::string Repeated(const std::string& piece, size_t count) {
  std::string text;
  text.reserve(piece.size() * count);
  for (size_t i = 0; i < count; ++i) text += piece;
  return text;
}

const std::string kZhe = "Ж";  // two bytes

TEST(TypedInput, ALongLineGivesTheRunOfWhatItKeeps) {
  // Each long line against what its prompt keeps of it: an item line keeps
  // 65536 bytes (the cut falls before the character that would pass them), a
  // yes/no reply 3, the last " Done. Press Enter... " nothing. The source
  // named is not found, not tried again and excluded; Combine then runs.
  const std::string longScript = "6 a" + Repeated(kZhe, 25'000'000) + "\n\nn" +
                                 Repeated(kZhe, 100'000) + "\r\ny" + Repeated(kZhe, 100'000) +
                                 "\n\n" + Repeated("x", 8'000'000);
  const std::string keptScript =
      "6 a" + Repeated(kZhe, 32766) + "\n\nn" + kZhe + "\ny" + kZhe + "\n\n\n";
  const Outcome expected = RunInCombineDir(keptScript);
  EXPECT_EQ(expected.status, 0) << expected.output;
  EXPECT_EQ(expected.destination, "\r\none\r\n\r\ntwo\r\n") << expected.output;
  EXPECT_NE(expected.output.find("Try again? y/n > \n Exclude this file? y/n > "),
            std::string::npos)
      << expected.output;
  {
    SCOPED_TRACE("standard input a file");
    ExpectSameOutcome(RunInCombineDir(longScript), expected);
  }
  {
    // Reads that end inside a character, between a carriage return and its
    // line feed, and at every place of the first few bytes.
    std::vector<size_t> pieces{1, 1, 1, 4093, 1, 1, 4096};
    pieces.push_back(longScript.find("\r\n") + 1 - 8194);
    SCOPED_TRACE("standard input a pipe");
    ExpectSameOutcome(RunInCombineDir(longScript, {.typedPieces = pieces}), expected);
  }
}

// Under a limit of the address space far below what standard input holds,
// the run is the same as that of what its prompts keep. Not under the
// sanitizers, whose own reservations no such limit leaves room for.
#if !defined(_WIN32) && !defined(PARVEX_SANITIZED) && !defined(__SANITIZE_ADDRESS__) && \
    !defined(__SANITIZE_THREAD__)
TEST(TypedInput, StandardInputOfAnySizeTakesNoMoreMemoryThanALineKeeps) {
  constexpr size_t kZeros = 300u << 20;  // typed as a hole in the input file
  constexpr size_t kItemRoom = 1 << 16;  // what an item line keeps
  struct Case {
    std::string name;
    std::string typed;  // with kZeros zero bytes at `zerosAt`
    size_t zerosAt;
    std::string kept;  // what the prompts keep of it
    int status;
  } cases[] = {
      // An item line of zero bytes (redrawn as no item), then a quit.
      {"an item line", "\nq\n", 0, std::string(kItemRoom, '\0') + "\nq\n", 0},
      // The same without a line end: the input ends at the next prompt.
      {"the last line", "", 0, std::string(kItemRoom, '\0'), 1},
      // A help page's pause drops the whole line.
      {"a pause", "h\n\n\nq\n", 2, "h\n\n\nq\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome expected = RunInCombineDir(c.kept);
    EXPECT_EQ(expected.status, c.status) << expected.output;
    ExpectSameOutcome(
        RunInCombineDir(c.typed,
                        {.addressSpaceMiB = 64, .typedZeros = kZeros, .typedZerosAt = c.zerosAt}),
        expected);
  }
}
#endif

TEST(TypedInput, AByteOrderMarkThatBeginsTheInputIsNoAnswer) {
  const std::string mark = "\xEF\xBB\xBF";
  const std::string script = "3 1\n\n\n";  // overwrite without a question, run, end
  const Outcome plain = RunInCombineDir(script);
  ASSERT_EQ(plain.status, 0) << plain.output;
  ASSERT_EQ(plain.destination, "\r\none\r\n\r\ntwo\r\n") << plain.output;
  {
    SCOPED_TRACE("a file");
    ExpectSameOutcome(RunInCombineDir(mark + script), plain);
  }
  {
    SCOPED_TRACE("a pipe that gives one byte a read");
    ExpectSameOutcome(RunInCombineDir(mark + script, {.typedPieces = {1, 1, 1, 1, 1, 1}}), plain);
  }
  {
    SCOPED_TRACE("the mark alone, then the end of input");
    const Outcome ended = RunInCombineDir("");
    ExpectSameOutcome(RunInCombineDir(mark, {.typedPieces = {1, 1}}), ended);
  }
  // Anywhere else, or cut short, its bytes are an answer like any other
  // character's: the run is that of a script with another character there.
  const std::string other = "€";  // three bytes too
  struct Case {
    std::string name, typed, alike;
  } cases[] = {
      {"first on the second line", "3 1\n" + mark + "\n" + script, "3 1\n" + other + "\n" + script},
      {"after a blank", " " + mark + "\n" + script, " " + other + "\n" + script},
      {"its first two bytes", "\xEF\xBB\n" + script, "xx\n" + script},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome alike = RunInCombineDir(c.alike);
    EXPECT_NE(alike.output, plain.output);
    ExpectSameOutcome(RunInCombineDir(c.typed, {.typedPieces = {1, 1, 1, 1}}), alike);
  }
}

}  // namespace
