// The text helpers, each pinned down by a table of cases.
#include "console/text.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// NormalizeBlanks edits its argument in place, so each case works on a copy. Runs of spaces and
// tabs become one space and blanks at either end go, even between quotes: "x  y" turns into "x y".
TEST(Text, NormalizeBlanks) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"", ""},
      {"   \t", ""},
      {"a\tb", "a b"},
      {"ab  ", "ab"},
      {"  a   b \t c ", "a b c"},
      {"already normal", "already normal"},
      {"[Event \"x  y\"]", "[Event \"x y\"]"},
  };
  for (const Case& c : cases) {
    std::string text = c.in;
    NormalizeBlanks(text);
    EXPECT_EQ(text, c.out) << "input '" << c.in << "'";
  }
}

// An empty string does not count as all digits, and neither a sign nor a leading blank is
// accepted.
TEST(Text, DigitsAndCase) {
  EXPECT_FALSE(IsAllDigits(""));
  EXPECT_FALSE(IsAllDigits("+5"));
  EXPECT_FALSE(IsAllDigits(" 5"));
  EXPECT_TRUE(IsAllDigits("0200"));
  // The byte above ASCII must come through the lower-casing unchanged.
  std::string text = "TRIAL-01.TXT \xe9";
  LowerCaseAscii(text);
  EXPECT_EQ(text, "trial-01.txt \xe9");
  EXPECT_EQ(CompareNoCase("Trial.txt", "TRIAL.TXT"), 0);
  EXPECT_EQ(CompareNoCase("ab", "abc"), -1);
  EXPECT_EQ(CompareNoCase("abd", "ABC"), 1);
  EXPECT_EQ(CompareNoCase("a", "\xe9"), -1);  // bytes compare unsigned
}

// Positions count from 1. The two searches report a miss differently: FindCharFrom gives -1, also
// for a start of 0 or one past the end, while FindLastChar gives 0.
TEST(Text, FindChar) {
  EXPECT_EQ(FindCharFrom('/', 0, "a/b"), -1);
  EXPECT_EQ(FindCharFrom('/', 1, ""), -1);
  EXPECT_EQ(FindCharFrom('/', 4, "a/b"), -1);
  EXPECT_EQ(FindCharFrom('/', 1, "a/b/c"), 2);
  EXPECT_EQ(FindCharFrom('/', 3, "a/b/c"), 4);
  EXPECT_EQ(FindLastChar('/', "a/b/c"), 4);
  EXPECT_EQ(FindLastChar('/', "abc"), 0);
  EXPECT_EQ(FindLastChar('/', ""), 0);
}

TEST(Text, Words) {
  struct Case {
    std::string text;
    int count;
    std::string first, second, third;
  } cases[] = {
      {"", 0, "", "", ""},
      {"   \t ", 0, "", "", ""},
      {"5", 1, "5", "", ""},
      {"5 : trial.txt", 3, "5", ":", "trial.txt"},
      {"  5\t\ttrial.txt  ", 2, "5", "trial.txt", ""},
  };
  for (const Case& c : cases) {
    std::string before = c.text;
    EXPECT_EQ(WordCount(c.text), c.count) << "'" << c.text << "'";
    // Words are numbered from 1, so 0 and any number past the count give an empty string.
    EXPECT_EQ(WordAt(c.text, 0), "");
    EXPECT_EQ(WordAt(c.text, 1), c.first);
    EXPECT_EQ(WordAt(c.text, 2), c.second);
    EXPECT_EQ(WordAt(c.text, 3), c.third);
    EXPECT_EQ(WordAt(c.text, c.count + 1), "");
    EXPECT_EQ(c.text, before);
  }
}

// The width is exact: 20 characters are cut to 14, and 11 are filled up to 14.
TEST(Text, PadRight) {
  std::string text = "twenty characters...";
  PadRight(text, 14);
  EXPECT_EQ(text, "twenty charact");
  text = "abc";
  PadRight(text, 5, '*');
  EXPECT_EQ(text, "abc**");
  text = "Destination";
  PadRight(text, 14);
  EXPECT_EQ(text, "Destination   ");
}

// Leading blanks pass but trailing ones do not. Failure and overflow both give 0, so a caller
// cannot tell them from a real zero.
TEST(Text, TextToInt) {
  struct Case {
    std::string text;
    int32_t value;
  } cases[] = {
      {"200", 200},
      {"-7", -7},
      {" 12", 12},
      {"12 ", 0},
      {"", 0},
      {"+", 0},
      {"+15", 15},
      {"1a", 0},
      {"2147483647", 2147483647},
      {"2147483648", 0},
      {"-2147483648", INT32_MIN},
      {"-2147483649", 0},
      {"99999999999", 0},
      {"0200", 200},
  };
  for (const Case& c : cases) EXPECT_EQ(TextToInt(c.text), c.value) << "'" << c.text << "'";
}

// The width includes the minus sign: -5 in width 4 is "-005". A number that does not fit becomes
// asterisks across the width, and a width of zero or less gives an empty string.
TEST(Text, ZeroPaddedNumber) {
  struct Case {
    int16_t n;
    int width;
    std::string text;
  } cases[] = {
      {7, 3, "007"},         {-5, 4, "-005"}, {-45, 3, "-45"}, {100, 2, "**"}, {10, 1, "*"},
      {-5, 1, "*"},          {5, 0, ""},      {3, -1, ""},     {2, 2, "02"},   {99, 2, "99"},
      {-32768, 6, "-32768"}, {0, 2, "00"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ZeroPaddedNumber(c.n, c.width), c.text) << c.n << " in width " << c.width;
}

// The replacement comes first, then the text sought. An empty search text finds nothing.
TEST(Text, ReplaceFirst) {
  std::string text = "5 : trial.txt : x";
  EXPECT_TRUE(ReplaceFirst(" ", " : ", text));
  EXPECT_EQ(text, "5 trial.txt : x");
  EXPECT_FALSE(ReplaceFirst(" ", " ; ", text));
  EXPECT_EQ(text, "5 trial.txt : x");
  EXPECT_FALSE(ReplaceFirst("x", "", text));
  text = "a.b.c";
  EXPECT_TRUE(ReplaceFirst("/", ".", text));
  EXPECT_EQ(text, "a/b.c");
  // Replacing "a" by "aa" until false stops once the text is full.
  text = "a";
  // Each success adds one character, so 254 of them take the text from 1 to 255. The next call
  // returns false and overwrites the text with the error message.
  int calls = 0;
  while (ReplaceFirst("aa", "a", text) && calls < 1000) ++calls;
  EXPECT_EQ(calls, 254);
  EXPECT_EQ(text, "***programmer error***");
  // Here 252 characters would become 260; the result is cut to 255 and the call still succeeds.
  text = std::string(250, 'x') + "ab";
  EXPECT_TRUE(ReplaceFirst("0123456789", "ab", text));
  EXPECT_EQ(text.size(), 255u);
}

TEST(Text, ReplaceFirstZ) {
  char text[32] = "abXXcd";
  EXPECT_TRUE(ReplaceFirstZ("Y", "XX", text, nullptr));
  EXPECT_STREQ(text, "abYcd");
  char work[32];
  // This replacement lengthens the text and is given a work buffer; the shortening one above
  // passes null.
  EXPECT_TRUE(ReplaceFirstZ("ZZZ", "Y", text, work));
  EXPECT_STREQ(text, "abZZZcd");
  EXPECT_FALSE(ReplaceFirstZ("Q", "nope", text, work));
  EXPECT_FALSE(ReplaceFirstZ("Q", "", text, work));
  EXPECT_STREQ(text, "abZZZcd");
}

}  // namespace
