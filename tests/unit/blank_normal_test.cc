// The normal-form test and the normalization against their definition,
// on every text of blanks, tabs and letters up to 12 characters, and on
// longer texts with the fault at each position.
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

// Tabs to blanks, then no blank at either end and none after another.
std::string NormalByDefinitionOf(const std::string& text) {
  std::string normal;
  for (char c : text) {
    if (c == '\t') c = ' ';
    if (c == ' ' && (normal.empty() || normal.back() == ' ')) continue;
    normal += c;
  }
  if (!normal.empty() && normal.back() == ' ') normal.pop_back();
  return normal;
}

TEST(BlankNormalForm, AgreesWithTheDefinition) {
  const char kChars[] = {'a', ' ', '\t'};
  for (size_t length = 0; length <= 12; ++length) {
    size_t combinations = 1;
    for (size_t i = 0; i < length; ++i) combinations *= 3;
    for (size_t n = 0; n < combinations; ++n) {
      std::string text;
      for (size_t i = 0, rest = n; i < length; ++i, rest /= 3) text += kChars[rest % 3];
      ASSERT_EQ(IsBlankNormal(text), NormalByDefinition(text)) << '"' << text << '"';
      std::string normalized = text;
      NormalizeBlanks(normalized);
      ASSERT_EQ(normalized, NormalByDefinitionOf(text)) << '"' << text << '"';
      std::string z = text;
      NormalizeBlanksZ(z.data());
      ASSERT_EQ(std::string(z.c_str()), NormalByDefinitionOf(text)) << '"' << text << '"';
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
      for (std::string text : {pair, tab, " " + normal, normal + " "}) {
        std::string expected = NormalByDefinitionOf(text);
        NormalizeBlanks(text);
        EXPECT_EQ(text, expected) << length << " " << at;
      }
    }
  }
}

}  // namespace
