// The names of the destinations: the choice from the list and the derived names.
#include "actions/destination_naming.h"

#include <gtest/gtest.h>

#include <vector>

#include "screen/screen_request.h"
#include "support/platform_outcomes.h"

namespace {

// At most the last two digits before the first dot are raised: 09 becomes 10, while an overflow
// leaves asterisks, so 99 gives ** and x199 gives x1** with the 1 untouched. The tail keeps four
// characters counted from the dot, so .text becomes .tex. A name gives way to ~PXGm01.txt when it
// has no dot, when no digit stands right before its first dot, or when that dot is among its first
// three characters.
TEST(NextDestinationName, RaisesTheNumberBeforeTheFirstDot) {
  struct Case {
    const char* previous;
    const char* next;
  };
  const Case cases[] = {
      {"Trial01.txt", "Trial02.txt"},
      {"Trial09.txt", "Trial10.txt"},
      {"Trial99.txt", "Trial**.txt"},
      {"game1.pgn", "game2.pgn"},
      {"game9.pgn", "game*.pgn"},
      {"x123.txt", "x124.txt"},
      {"x199.txt", "x1**.txt"},
      {"part7.text", "part8.tex"},
      {"ab1.tar.gz", "ab2.tar"},
      {"c:/games/part1.pgn", "c:/games/part2.pgn"},
      {"c:/my.dir/part1.pgn", "~PXGm01.txt"},
      {"a1.txt", "~PXGm01.txt"},
      {"games.pgn", "~PXGm01.txt"},
      {"games", "~PXGm01.txt"},
      {"", "~PXGm01.txt"},
      {"~PXGm01.txt", "~PXGm02.txt"},
      {"Trial**.txt", "~PXGm01.txt"},
      {"ab1.", "ab2."},
      {".12.txt", "~PXGm01.txt"},
  };
  for (const Case& c : cases) EXPECT_EQ(NextDestinationName(c.previous), c.next) << c.previous;
}

// The name is taken whole: only the settings hold names to 63 bytes.
TEST(NextDestinationName, TakesALongNameWhole) {
  // With 07.txt this makes 64 bytes, so a cut at 63 would lose the last letter of the ending.
  std::string stem(58, 'a');
  EXPECT_EQ(NextDestinationName(stem + "07.txt"), stem + "08.txt");
  // Here the digit is byte 63 and the dot byte 64: a cut at 63 would drop the dot and give the
  // fallback instead.
  EXPECT_EQ(NextDestinationName(std::string(62, 'a') + "1.txt"), std::string(62, 'a') + "2.txt");
  EXPECT_EQ(NextDestinationName(std::string(300, 'a') + "19.txt"),
            std::string(300, 'a') + "20.txt");
}

// In Ж1.txt the dot is the fourth byte but only the third character, so counting bytes would
// wrongly raise the number. A euro sign takes three bytes and is dropped from the tail whole,
// never in part.
TEST(NextDestinationName, CountsCharactersNotBytes) {
  struct Case {
    std::string previous, next;
  } cases[] = {
      {"ab1.тхт", "ab2.тхт"},
      {"ab1.тхтх", "ab2.тхт"},    // the tail keeps four characters
      {"Ж1.txt", "~PXGm01.txt"},  // the dot is the third character, as in a1.txt
      {"Жу1.txt", "Жу2.txt"},
      {"Жук09.pgn", "Жук10.pgn"},
      {"d/Жук1.€€€€", "d/Жук2.€€€"},
      {"Жук١.txt", "~PXGm01.txt"},  // only 0 to 9 are digits
      {"M\xFC"
       "1.txt",
       "M\xFC"
       "2.txt"},  // a Latin-1 byte is a character too
  };
  for (const Case& c : cases) EXPECT_EQ(NextDestinationName(c.previous), c.next) << c.previous;
  // Past 63 bytes too: the tail keeps its four characters.
  std::string stem(55, 's');
  // This name has 64 bytes but 61 characters; a cut at 63 bytes would split the last letter.
  EXPECT_EQ(NextDestinationName(stem + "07.тхт"), stem + "08.тхт");
}

// Left in place, the dot of "./" would be the first dot of the name and force the fallback. Only
// leading components are set aside: in ../my.dir/part1.pgn the dot of my.dir still decides.
TEST(NextDestinationName, LeadingDotComponentsAreSetAsideAndPutBack) {
  struct Case {
    std::string previous, next;
  } cases[] = {
      {"./Trial02.txt", "./Trial03.txt"},
      {"../games/Trial02.txt", "../games/Trial03.txt"},
      {"./../../Trial99.txt", "./../../Trial**.txt"},
      {"./a1.txt", "~PXGm01.txt"},  // the rest decides, and the fallback has no directory
      {"./games.pgn", "~PXGm01.txt"},
      {"../my.dir/part1.pgn", "~PXGm01.txt"},
      {".../x01.txt", "~PXGm01.txt"},  // "..." is a name, not a step up
      {"..x/Trial02.txt", "~PXGm01.txt"},
      {"./", "~PXGm01.txt"},
      {"c:/my.dir/part1.pgn", "~PXGm01.txt"},
      {"c:\\my.dir\\part1.pgn", "~PXGm01.txt"},
      {"c:\\games\\part1.pgn", "c:\\games\\part2.pgn"},
      // Where the backslash separates, ".\" and "..\" are such components too.
      {".\\Trial02.txt", kWindows ? ".\\Trial03.txt" : "~PXGm01.txt"},
      {"..\\games\\Trial02.txt", kWindows ? "..\\games\\Trial03.txt" : "~PXGm01.txt"},
  };
  for (const Case& c : cases) EXPECT_EQ(NextDestinationName(c.previous), c.next) << c.previous;
}

// Fills all ten places, the ones past the end of a shorter list with empty names, so that no
// default name can take part in the choice.
Settings WithDestinations(const std::vector<std::string>& names) {
  Settings settings;
  SetDefaultSettings(settings);
  settings.action = kSplit;
  for (int i = 0; i < 10; ++i)
    Assign(settings.splitDestinations[i], i < static_cast<int>(names.size()) ? names[i] : "");
  return settings;
}

// usedNames and name carry the state from one call to the next: how far the list is used up, and
// the previous name from which the next is derived. Both must therefore live outside the loop.
std::vector<std::string> Choose(const Settings& settings, int count) {
  size_t usedNames = 0;
  std::string name;
  std::vector<std::string> names;
  const RunRequest request = ScreenRunRequest(settings);
  for (int i = 0; i < count; ++i) {
    ChooseDestinationName(request, usedNames, name);
    names.push_back(name);
  }
  return names;
}

// A "+" ends the list, and names are derived from the last one given; with nothing before it the
// first name is the fallback. After Trial98.txt come 99 and **, which holds no digit, so the
// fourth name is ~PXGm01.txt.
TEST(ChooseDestinationName, TakesTheListInOrderThenDerives) {
  using Names = std::vector<std::string>;
  EXPECT_EQ(Choose(WithDestinations({"Trial01.txt", "Trial02.txt", "+"}), 5),
            (Names{"Trial01.txt", "Trial02.txt", "Trial03.txt", "Trial04.txt", "Trial05.txt"}));
  EXPECT_EQ(Choose(WithDestinations({"games.pgn", "+"}), 3),
            (Names{"games.pgn", "~PXGm01.txt", "~PXGm02.txt"}));
  EXPECT_EQ(Choose(WithDestinations({"+", "Never.pgn"}), 2), (Names{"~PXGm01.txt", "~PXGm02.txt"}));
  EXPECT_EQ(Choose(WithDestinations({"Trial98.txt", "+"}), 4),
            (Names{"Trial98.txt", "Trial99.txt", "Trial**.txt", "~PXGm01.txt"}));

  Names ten;
  // The names run from Last11 to Last20. A full list needs no "+": the eleventh name is derived
  // from the tenth.
  for (int i = 1; i <= 10; ++i) ten.push_back("Last" + std::to_string(i + 10) + ".pgn");
  Names expected = ten;
  expected.push_back("Last21.pgn");
  expected.push_back("Last22.pgn");
  EXPECT_EQ(Choose(WithDestinations(ten), 12), expected);
}

}  // namespace
