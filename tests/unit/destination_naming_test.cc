// The names of the destinations: the choice from the list and the derived names.
#include "actions/destination_naming.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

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

TEST(NextDestinationName, UsesOnlyTheFirst63Characters) {
  std::string stem(58, 'a');
  // The dot lies at position 61, inside the 63 characters; the tail keeps ".tx".
  EXPECT_EQ(NextDestinationName(stem + "07.txt"), stem + "08.tx");
  // Here the only dot lies past the 63 characters.
  EXPECT_EQ(NextDestinationName(std::string(62, 'a') + "1.txt"), "~PXGm01.txt");
}

Settings WithDestinations(const std::vector<std::string>& names) {
  Settings settings;
  SetDefaultSettings(settings);
  for (int i = 0; i < 10; ++i)
    Assign(settings.splitDestinations[i], i < static_cast<int>(names.size()) ? names[i] : "");
  return settings;
}

std::vector<std::string> Choose(const Settings& settings, int count) {
  int16_t usedEntries = 0;
  std::string name;
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) {
    ChooseDestinationName(settings, usedEntries, name);
    names.push_back(name);
  }
  return names;
}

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
  for (int i = 1; i <= 10; ++i) ten.push_back("Last" + std::to_string(i + 10) + ".pgn");
  Names expected = ten;
  expected.push_back("Last21.pgn");
  expected.push_back("Last22.pgn");
  EXPECT_EQ(Choose(WithDestinations(ten), 12), expected);
}

}  // namespace
