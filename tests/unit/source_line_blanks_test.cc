// Split's normal form of a source line's blanks, against NormalizeBlanks
// (console/text.h), which blank_normal_test.cc holds to the definition.
#include "actions/source_line_blanks.h"

#include <gtest/gtest.h>

#include <string>

#include "console/text.h"

namespace {

// The normal form written in pieces, cut at every place and into three,
// is the normal form of the whole.
TEST(SourceLineBlanks, PieceByPiece) {
  const std::string texts[] = {"",
                               " \t ",
                               "a",
                               "  a   b \t c ",
                               "29.Kxe4 Rf4+  0-1",
                               "\t[Event \"x  y\"]  \t",
                               "a b",
                               "one two three four five six seven eight nine ten  eleven"};
  for (const std::string& text : texts) {
    std::string whole = text;
    NormalizeBlanks(whole);
    for (size_t cut = 0; cut <= text.size(); ++cut) {
      for (size_t second = cut; second <= text.size(); second += 3) {
        BlankNormalizing state;
        std::string out;
        for (std::string_view piece : {std::string_view(text).substr(0, cut),
                                       std::string_view(text).substr(cut, second - cut),
                                       std::string_view(text).substr(second)}) {
          size_t at = out.size();
          out.resize(at + piece.size() + 1);
          out.resize(at + NormalizeBlanksPiece(state, piece, out.data() + at));
        }
        EXPECT_EQ(out, whole) << "'" << text << "' cut at " << cut << " and " << second;
        EXPECT_EQ(state.started, !whole.empty());
      }
    }
  }
}

// Long lines with a fault at each place, so that every place of the
// sixteen-byte steps, and a blank pair across two of them, is met.
TEST(SourceLineBlanks, LongLinesWithAFaultAtEachPlace) {
  for (size_t length = 13; length <= 70; ++length) {
    std::string normal;
    for (size_t i = 0; i < length; ++i) normal += i % 2 ? ' ' : 'x';
    if (normal.back() == ' ') normal.back() = 'y';
    for (size_t at = 0; at + 1 < length; ++at) {
      std::string pair = normal, tab = normal;
      pair[at] = pair[at + 1] = ' ';
      tab[at] = '\t';
      for (const std::string& text : {normal, pair, tab, " " + normal, normal + " "}) {
        std::string expected = text;
        NormalizeBlanks(expected);
        BlankNormalizing state;
        std::string out(text.size() + 1, '?');
        out.resize(NormalizeBlanksPiece(state, text, out.data()));
        EXPECT_EQ(out, expected) << length << " " << at << " '" << text << "'";
      }
    }
  }
}

}  // namespace
