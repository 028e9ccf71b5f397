// The settings screen, written to the byte.
#include "screen/show_settings.h"

#include <gtest/gtest.h>

namespace {

const std::string kB(16, ' ');

std::string Screen(Settings& s) {
  Console console = ScriptedConsole("");
  ShowSettings(console, s);
  return console.output;
}

TEST(ShowSettings, DefaultCombine) {
  Settings s;
  SetDefaultSettings(s);
  EXPECT_EQ(Screen(s), "\n" + kB + "Action         1 : Combine\n" + kB +
                           "Destination    2 : Trial.txt\n" + kB +
                           "Output option  3 : Overwrite (warn)\n\n" + kB +
                           "Source file    4 : Trial01.txt\n" + kB +
                           "Source file    5 : Trial02.txt\n" + kB + "Source file    6 : \n");
}

TEST(ShowSettings, DefaultSplitAndCustomSplit) {
  Settings s;
  SetDefaultSettings(s);
  s.action = kSplit;
  const std::string list = "\n" + kB + "Destination    5 : Trial01.txt\n" + kB +
                           "Destination    6 : Trial02.txt\n" + kB +
                           "Destination    7 : (as required)\n";
  EXPECT_EQ(Screen(s),
            "\n" + kB + "Action         1 : Split\n" + kB + "Source file    2 : Trial.txt\n" + kB +
                "Output option  3 : Overwrite (warn)\n" + kB + "Games per file 4 : 200\n" + list);
  s.action = kCustomSplit;
  Assign(s.signalString, "<< x");
  s.outputOption = kAppendNoWarning;
  EXPECT_EQ(Screen(s), "\n" + kB + "Action         1 : Custom split\n" + kB +
                           "Source file    2 : Trial.txt\n" + kB +
                           "Output option  3 : Append (no warning)\n" + kB +
                           "Signal string  4 : << x\n" + list);
}

TEST(ShowSettings, ListsAreCompactedAndNumberedWithoutGaps) {
  Settings s;
  SetDefaultSettings(s);
  s.action = kSplit;
  s.gamesPerFile = 16000;
  Assign(s.splitDestinations[1], "");
  for (int i = 3; i < 10; ++i) Assign(s.splitDestinations[i], "d" + std::to_string(i) + ".pgn");
  std::string screen = Screen(s);
  EXPECT_NE(screen.find("Games per file 4 : 16000\n"), std::string::npos);
  EXPECT_NE(screen.find(kB + "Destination    6 : (as required)\n"), std::string::npos);
  EXPECT_NE(screen.find(kB + "Destination   13 : d9.pgn\n"), std::string::npos);
  EXPECT_EQ(screen.find("Destination   14"), std::string::npos);
  EXPECT_EQ(View(s.splitDestinations[1]), "+") << "the record itself was compacted";
}

TEST(ShowSettings, CombineFreeLineOnlyWhileFewerThanTenSources) {
  Settings s;
  SetDefaultSettings(s);
  for (FileName& entry : s.combineSources) Assign(entry, "");
  EXPECT_TRUE(Screen(s).ends_with("Overwrite (warn)\n\n" + kB + "Source file    4 : \n"));
  for (int i = 0; i < 9; ++i) Assign(s.combineSources[i], "s" + std::to_string(i));
  EXPECT_TRUE(Screen(s).ends_with(kB + "Source file   12 : s8\n" + kB + "Source file   13 : \n"));
  Assign(s.combineSources[9], "s9");
  EXPECT_TRUE(Screen(s).ends_with(kB + "Source file   13 : s9\n"));
}

TEST(ShowSettings, DamagedActionShowsTheActionLineAlone) {
  Settings s;
  SetDefaultSettings(s);
  s.action = 7;
  EXPECT_EQ(Screen(s), "\n" + kB + "Action         1 : (unknown)\n");
}

}  // namespace
