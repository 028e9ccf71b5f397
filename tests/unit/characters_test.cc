// Characters of UTF-8 text: where each ends, where a text may be cut, and
// which ones a terminal would act on.
#include "platform/characters.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

std::string Hex(std::string_view text) {
  std::string out;
  char digits[4];
  for (unsigned char c : text) {
    std::snprintf(digits, sizeof digits, "%02X ", c);
    out += digits;
  }
  return out;
}

TEST(Characters, ValidSequencesAreOneCharacterAndAnyOtherByteIsOne) {
  struct Case {
    std::string text;
    std::vector<size_t> lengths;  // of each character in turn
  } cases[] = {
      {"ab", {1, 1}},
      {"Mü", {1, 2}},
      {"Жук", {2, 2, 2}},
      {"€", {3}},
      {"\xF0\x9F\x98\x80", {4}},  // U+1F600
      {"M\xFC"
       "ller",
       {1, 1, 1, 1, 1, 1}},                // Latin-1: each byte a character
      {"\xC0\x80", {1, 1}},                // an overlong NUL
      {"\xE0\x80\xAF", {1, 1, 1}},         // an overlong "/"
      {"\xED\xA0\x80", {1, 1, 1}},         // a surrogate
      {"\xF4\x90\x80\x80", {1, 1, 1, 1}},  // past U+10FFFF
      {"\xF5\x80", {1, 1}},
      {"\xE2\x82", {1, 1}},      // cut short at the end
      {"\xE2\x82x", {1, 1, 1}},  // cut short inside
      {"\x9B"
       "1m",
       {1, 1, 1}},        // a lone continuation byte
      {"\xC2\x85", {2}},  // U+0085, a control, but valid
  };
  for (const Case& c : cases) {
    std::vector<size_t> lengths;
    for (std::string_view character : SplitCharacters(c.text)) lengths.push_back(character.size());
    EXPECT_EQ(lengths, c.lengths) << Hex(c.text);
    EXPECT_EQ(CharacterCount(c.text), c.lengths.size()) << Hex(c.text);
  }
}

// A view cut within a character ends there: the character's bytes past the
// view's end, which the text it was cut from still holds, are not looked at,
// so its bytes within the view are lone bytes, as at the end of any text.
TEST(Characters, AViewCutWithinACharacterEndsThere) {
  struct Case {
    std::string text;   // the text the view is cut from
    size_t viewSize;    // the view: its first bytes
    std::string shown;  // what ShownText gives for the view
  } cases[] = {
      {"\xE2\x82\xAC", 2, "\xE2?"},       // "€" cut after two bytes
      {"a\xE2\x82\xAC", 3, "a\xE2?"},     // the same after a character
      {"\xF0\x9F\x98\x80", 3, "\xF0??"},  // U+1F600 cut after three
      {"\xF0\x9F\x98\x80", 2, "\xF0?"},
      {"\xC2\x85", 1, "\xC2"},  // U+0085, a control whole, cut after its first byte
      {"\xD0\x96", 1, "\xD0"},  // "Ж"
  };
  for (const Case& c : cases) {
    const std::string_view view = std::string_view(c.text).substr(0, c.viewSize);
    SCOPED_TRACE(Hex(view));
    std::vector<size_t> lengths;
    for (std::string_view character : SplitCharacters(view)) lengths.push_back(character.size());
    EXPECT_EQ(lengths, std::vector<size_t>(c.viewSize, 1));
    EXPECT_EQ(CharacterCount(view), c.viewSize);
    EXPECT_EQ(ShownText(view), c.shown);
    EXPECT_EQ(HoldsControlCharacter(view), c.shown != view);
    // The same bytes with nothing after them: a look past the view's end
    // would be one past the block, which the address sanitizer catches.
    std::unique_ptr<char[]> block(new char[c.viewSize]);
    std::memcpy(block.get(), view.data(), c.viewSize);
    EXPECT_EQ(ShownText(std::string_view(block.get(), c.viewSize)), c.shown);
  }
}

TEST(Characters, ACutFallsBeforeTheFirstCharacterThatDoesNotFit) {
  struct Case {
    std::string text;
    size_t capacity;
    std::string kept;
  } cases[] = {
      {"abc", 2, "ab"},
      {"abc", 3, "abc"},
      {"aЖ", 2, "a"},  // the letter's second byte would not fit
      {"aЖ", 3, "aЖ"},
      {"€€", 5, "€"},
      {"\xF0\x9F\x98\x80x", 3, ""},
      {"a\xFC\xFC", 2, "a\xFC"},  // lone bytes are cut like any character
      {"", 0, ""},
      {"Ж", 0, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WholeCharacters(c.text, c.capacity), c.kept) << Hex(c.text) << c.capacity;
    std::string cut = c.text;
    CutToWholeCharacters(cut, c.capacity);
    EXPECT_EQ(cut, c.kept) << Hex(c.text) << c.capacity;
  }
}

TEST(Characters, ControlCharactersAreShownAsQuestionMarks) {
  struct Case {
    std::string text, shown;
  } cases[] = {
      {"plain.pgn", "plain.pgn"},
      {"x\x1b]0;title\x07.pgn", "x?]0;title?.pgn"},
      {std::string("a\0b\r\n\t", 6), "a?b???"},
      {"\x7f", "?"},
      {"\xC2\x80\xC2\x9B\xC2\x9F", "???"},  // U+0080, U+009B, U+009F
      {"\x9B"
       "2J",
       "?2J"},  // a lone 0x9B
      {"\x80\x9F", "??"},
      {"\xC2\xA0\xA0\xFC", "\xC2\xA0\xA0\xFC"},  // U+00A0 and lone bytes from 0xA0 up stay
      {"Жук €", "Жук €"},
      {"\xE2\x82", "\xE2?"},  // a sequence cut short: its second byte is a lone 0x82
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ShownText(c.text), c.shown) << Hex(c.text);
    EXPECT_EQ(HoldsControlCharacter(c.text), c.shown != c.text) << Hex(c.text);
  }
}

}  // namespace
