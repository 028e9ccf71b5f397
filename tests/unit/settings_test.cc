// The settings record: layout, compaction and list re-termination. The
// defaults are pinned where a user meets them: on the first screen and in the
// bytes of the file the first run saves (tests/e2e/settings_file_test.cc).
#include "settings/settings.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

namespace {

std::vector<std::string> Destinations(const Settings& s) {
  std::vector<std::string> list;
  for (const FileName& entry : s.splitDestinations) list.emplace_back(View(entry));
  while (!list.empty() && list.back().empty()) list.pop_back();
  return list;
}

void SetDestinations(Settings& s, const std::vector<std::string>& list) {
  for (int i = 0; i < 10; ++i) Assign(s.splitDestinations[i], i < int(list.size()) ? list[i] : "");
}

TEST(Settings, LayoutMatchesTheStoredRecord) {
  EXPECT_EQ(offsetof(Settings, versionTag), 6u);
  EXPECT_EQ(offsetof(Settings, action), 14u);
  EXPECT_EQ(offsetof(Settings, outputOption), 15u);
  EXPECT_EQ(offsetof(Settings, gamesPerFile), 16u);
  EXPECT_EQ(offsetof(Settings, signalString), 18u);
  EXPECT_EQ(offsetof(Settings, splitSource), 28u);
  EXPECT_EQ(offsetof(Settings, combineDestination), 92u);
  EXPECT_EQ(offsetof(Settings, combineSources), 156u);
  EXPECT_EQ(offsetof(Settings, splitDestinations), 796u);
  EXPECT_EQ(offsetof(Settings, endByte), 1436u);
}

TEST(Settings, CompactionPacksBothListsAndClearsLeftovers) {
  Settings a, b;
  SetDefaultSettings(a);
  Assign(a.combineSources[0], "a");
  Assign(a.combineSources[1], "");
  Assign(a.combineSources[2], "b");
  Assign(a.splitSource, "a-much-longer-name.pgn");
  Assign(a.splitSource, "short.pgn");  // leaves old bytes behind the new length
  SetDestinations(a, {"", "", "x", "", "y"});
  CompactSettings(a);
  EXPECT_EQ(View(a.combineSources[0]), "a");
  EXPECT_EQ(View(a.combineSources[1]), "b");
  EXPECT_EQ(View(a.combineSources[2]), "");
  EXPECT_EQ(Destinations(a), (std::vector<std::string>{"x", "y"}));

  SetDefaultSettings(b);
  Assign(b.combineSources[0], "a");
  Assign(b.combineSources[1], "b");
  Assign(b.splitSource, "short.pgn");
  SetDestinations(b, {"x", "y"});
  CompactSettings(b);
  EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << "same texts, same bytes";
}

TEST(Settings, NamesKeepTheirFirst63Characters) {
  Settings s;
  SetDefaultSettings(s);
  Assign(s.splitSource, std::string(63, 'n'));
  EXPECT_EQ(View(s.splitSource), std::string(63, 'n'));
  EXPECT_EQ(View(s.combineDestination), "Trial.txt") << "a full slot does not spill";
  Assign(s.splitSource, std::string(70, 'm'));
  EXPECT_EQ(View(s.splitSource), std::string(63, 'm'));
  // Whole characters only: a letter of two bytes that would end at byte 64 stays out.
  Assign(s.splitSource, std::string(62, 'm') + "Жx");
  EXPECT_EQ(View(s.splitSource), std::string(62, 'm'));
}

TEST(Settings, TerminateDestinationList) {
  using List = std::vector<std::string>;
  struct Case {
    List before, after;
  } cases[] = {
      {{"a", "+", "b"}, {"a", "+", "b", "+"}},
      {{"a", "b", "+", "+", "+"}, {"a", "b", "+"}},
      {{"a", "", "", "b", ""}, {"a", "", "", "b", "+"}},
      {{"+", "", "+"}, {"Trial01.txt", "+"}},
      {{}, {"Trial01.txt", "+"}},
      {{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"},
       {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}},
      {{"1", "+", "3", "4", "5", "6", "7", "8", "9", "10"},
       {"1", "+", "3", "4", "5", "6", "7", "8", "9", "10"}},
      {{"1", "2", "3", "4", "5", "6", "7", "8", "9", "+"},
       {"1", "2", "3", "4", "5", "6", "7", "8", "9", "+"}},
  };
  for (const Case& c : cases) {
    Settings s;
    SetDefaultSettings(s);
    SetDestinations(s, c.before);
    TerminateDestinationList(s);
    EXPECT_EQ(Destinations(s), c.after) << "list of " << c.before.size();
  }
}

}  // namespace
