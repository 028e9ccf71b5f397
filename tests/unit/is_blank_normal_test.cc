// The fast test for the normal form against its definition, on every text
// of blanks, tabs and letters up to 12 characters, and on longer texts with
// the fault at each position.
#include <gtest/gtest.h>

#include "console/text.h"

namespace {

// No tab, no blank at either end, never two blanks next to each other.
bool NormalByDefinition(const std::string& text) {
  if (!text.empty() && (text.front() == ' ' || text.back() == ' ')) return false;
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\t' || (i > 0 && text[i] == ' ' && text[i - 1] == ' ')) return false;
  return true;
}

TEST(IsBlankNormal, AgreesWithTheDefinition) {
  const char kChars[] = {'a', ' ', '\t'};
  for (size_t length = 0; length <= 12; ++length) {
    size_t combinations = 1;
    for (size_t i = 0; i < length; ++i) combinations *= 3;
    for (size_t n = 0; n < combinations; ++n) {
      std::string text;
      for (size_t i = 0, rest = n; i < length; ++i, rest /= 3) text += kChars[rest % 3];
      ASSERT_EQ(IsBlankNormal(text), NormalByDefinition(text)) << '"' << text << '"';
    }
  }
  for (size_t length = 13; length <= 70; ++length) {
    std::string normal;
    for (size_t i = 0; i < length; ++i) normal += i % 2 ? ' ' : 'x';
    if (normal.back() == ' ') normal.back() = 'y';
    ASSERT_TRUE(IsBlankNormal(normal)) << length;
    for (size_t at = 1; at + 1 < length; ++at) {
      std::string pair = normal, tab = normal;
      pair[at] = pair[at + 1] = ' ';
      tab[at] = '\t';
      EXPECT_FALSE(IsBlankNormal(pair)) << length << " " << at;
      EXPECT_FALSE(IsBlankNormal(tab)) << length << " " << at;
    }
  }
}

}  // namespace
