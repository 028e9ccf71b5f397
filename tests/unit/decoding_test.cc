// The text reader's decoding of compressed sources: each member or frame is
// handed on only once its check has passed (up to kHeldText of text; a
// longer one as it decodes), so that damage anywhere leaves the text of the
// whole members before it and never a byte that was not in the text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/harness.h"
#include "support/line_reading.h"
#include "support/packing.h"
#include "support/reference_lines.h"
#include "text/decode/decoder.h"
#include "text/decode/text_source.h"
#include "text/text_reader.h"

namespace {

struct Read {
  std::vector<std::string> lines;
  int error = 0;
};

Read ReadFile(const TempDir& dir, const std::string& bytes) {
  dir.Write("f", bytes);
  TextReader reader;
  Read read;
  EXPECT_EQ(OpenTextReader(reader, dir.Path("f")), 0);
  do {
    read.lines.push_back(ReadLine(reader));
  } while (!AtEndOfText(reader));
  read.error = ReadError(reader);
  CloseTextReader(reader);
  return read;
}

const std::string kFirst = "[Event \"a\"]\r\n\r\n1. e4 e5 1-0\r\n\r\n";
const std::string kSecond = "[Event \"b\"]\n\n1. d4 d5 0-1\n\n";

// Each kind cut, or with one byte changed, at every position of a small
// source of two members: what is read is the text of none, the first or
// both members, the first whenever the damage is past it, both only when no
// damage is seen; a file cut or changed so that it is no longer of its kind
// is plain text.
TEST(DamageSweep, EachKindCutOrChangedAtEveryPosition) {
  TempDir dir;
  for (Packing packing : AllPackings()) {
    // A zip archive holds one file: both texts in it, whose damage keeps none.
    const bool inTurn = ReadsInTurn(packing);
    const std::string first = inTurn ? Pack(packing, kFirst) : std::string();
    const std::string source =
        inTurn ? first + Pack(packing, kSecond) : Pack(packing, kFirst + kSecond);
    const std::vector<std::string> none = ReferenceLines(""), one = ReferenceLines(kFirst),
                                   both = ReferenceLines(kFirst + kSecond);
    for (size_t at = 0; at < source.size(); ++at) {
      for (bool cut : {true, false}) {
        SCOPED_TRACE(testing::Message()
                     << PackingName(packing) << (cut ? ", cut at " : ", changed at ") << at
                     << " of " << source.size());
        std::string damaged = source;
        if (cut)
          damaged.resize(at);
        else
          damaged[at] = static_cast<char>(damaged[at] ^ 0x21);
        Read read = ReadFile(dir, damaged);
        if (FormatOfStart(damaged.substr(0, LongestFormatStart())) == nullptr) {
          EXPECT_EQ(read.lines, ReferenceLines(damaged));
          EXPECT_EQ(read.error, 0);
          continue;
        }
        if (inTurn && cut && at == first.size()) {  // one whole member
          EXPECT_EQ(read.lines, one);
          EXPECT_EQ(read.error, 0);
          continue;
        }
        if (cut) {
          EXPECT_TRUE(IsDecodeError(read.error)) << read.error;
        }
        if (read.error == 0) {
          EXPECT_EQ(read.lines, both);
        } else if (!inTurn) {
          EXPECT_EQ(read.lines, none);
        } else if (at >= first.size()) {
          EXPECT_EQ(read.lines, one);
        } else {
          EXPECT_TRUE(read.lines == none || read.lines == one);
        }
      }
    }
  }
}

// A member of more text than is held back is handed on as it decodes: its
// text is whole, and damage at its end comes after it.
TEST(Decoding, AMemberLongerThanIsHeldIsHandedOnAsItDecodes) {
  TempDir dir;
  std::string text;
  const std::string line = "1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 {a line of moves}\r\n";
  while (text.size() <= kHeldText + (1 << 20)) text += line;
  // The rule is the reader's, whatever the kind: the two quickest to make show it.
  for (Packing packing : AllPackings()) {
    if (packing != Packing::kGzip && packing != Packing::kZstd) continue;
    SCOPED_TRACE(PackingName(packing));
    std::string packed = Pack(packing, text);
    Read read = ReadFile(dir, packed);
    EXPECT_EQ(read.error, 0);
    EXPECT_EQ(read.lines.size(), text.size() / line.size());
    EXPECT_TRUE(read.lines.front() == line.substr(0, line.size() - 2));
    packed.resize(packed.size() - 1);  // its check cut short
    read = ReadFile(dir, packed);
    EXPECT_TRUE(IsDecodeError(read.error));
    EXPECT_GE(read.lines.size() * line.size(), kHeldText);
  }
}

}  // namespace
