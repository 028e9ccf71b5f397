// The settings file codec, the loader's verdicts and messages, and the save.
#include "settings/settings_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "settings/settings_codec.h"
#include "support/faulty_files.h"
#include "support/harness.h"

namespace {

std::string Bytes(const Settings& s) {
  return std::string(reinterpret_cast<const char*>(&s), sizeof s);
}

Settings Defaults() {
  Settings s;
  SetDefaultSettings(s);
  CompactSettings(s);
  return s;
}

// A record whose every byte is 0xEE, to tell an untouched record apart.
Settings Untouched() {
  Settings s;
  std::memset(&s, 0xEE, sizeof s);
  return s;
}

std::string Encode(const Settings& s) {
  Settings work = s;
  return std::string(EncodeSettings(work));
}

// Runs of zero bytes in the default record, as the markers 3 (one zero), 5
// (256), 6 (33), 7 (8), 8 (4) and 12 (2) write them.
const std::string kRun54 = "\x06\x07\x07\x08\x03";  // 33 + 8 + 8 + 4 + 1
const std::string kRun52 = "\x06\x07\x07\x0C\x03";  // 33 + 8 + 8 + 2 + 1
const std::string kDefaultText =
    std::string("\x03\x05\x06\x07\x08\x0C") +  // the markers
    "\x04@3.5" + "\x08" +                      // versionTag, then 4 zeros up to action
    "\x01" + "\xC8\x03" +                      // outputOption, gamesPerFile 200
    "\x02<<" + "\x08\x0C\x03" +                // signalString and its 7 empty bytes
    "\x09Trial.txt" + kRun54 +                 // splitSource
    "\x09Trial.txt" + kRun54 +                 // combineDestination
    "\x0BTrial01.txt" + kRun52 +               // combineSources
    "\x0BTrial02.txt" + "\x05\x05" + kRun52 +  // 52 + 8 empty entries = 564 zeros
    "\x0BTrial01.txt" + kRun52 +               // splitDestinations
    "\x0BTrial02.txt" + kRun52 +               //
    "\x01+" + "\x05\x06\x06\x06\x06\x06\x06\x06\x07\x07\x08\x0C\x03";  // 510 zeros

TEST(SettingsCodec, DefaultRecordGivesTheWorkedExample) {
  Settings s = Defaults();
  std::string text = Encode(s);
  EXPECT_EQ(text.size(), 136u);
  EXPECT_EQ(text.substr(0, 22), std::string("\x03\x05\x06\x07\x08\x0C\x04\x40\x33\x2E\x35"
                                            "\x08\x01\xC8\x03\x02\x3C\x3C\x08\x0C\x03\x09"));
  EXPECT_EQ(text, kDefaultText);
  EXPECT_EQ(text.find("@3.5"), 7u);

  TempDir dir;
  Console console = ScriptedConsole("");
  SaveSettings(dir.Path("Parvex.INI"), s);
  EXPECT_EQ(dir.Read("Parvex.INI"), kDefaultText + "\r\n");
  EXPECT_EQ(dir.List(), std::vector<std::string>{"Parvex.INI"});  // no work file left

  Settings loaded = Untouched();
  EXPECT_TRUE(LoadSettings(console, dir.Path("Parvex.INI"), loaded));
  EXPECT_EQ(Bytes(loaded), Bytes(s));
  EXPECT_EQ(console.output, "");
}

TEST(SettingsCodec, EveryGamesPerFileSurvives) {
  Settings s = Defaults();
  for (int n = 1; n <= 16000; ++n) {
    s.gamesPerFile = static_cast<int16_t>(n);
    std::string text = Encode(s);
    ASSERT_FALSE(text.empty()) << n;
    ASSERT_EQ(text.find('\0'), std::string::npos) << n;
    Settings back = Untouched();
    ASSERT_TRUE(DecodeSettings(text, back)) << n;
    ASSERT_EQ(Bytes(back), Bytes(s)) << n;
  }
}

// Values whose low or high byte is a line end or the end-of-text character
// survive the file itself, which is read as raw bytes.
TEST(SettingsCodec, LineEndBytesSurviveTheFile) {
  TempDir dir;
  for (int n : {10, 13, 26, 10 * 256 + 13, 13 * 256 + 10, 26 * 256, 16000}) {
    Console console = ScriptedConsole("");
    Settings s = Defaults();
    s.gamesPerFile = static_cast<int16_t>(n);
    SaveSettings(dir.Path("Parvex.INI"), s);
    Settings loaded = Untouched();
    ASSERT_TRUE(LoadSettings(console, dir.Path("Parvex.INI"), loaded)) << n;
    EXPECT_EQ(loaded.gamesPerFile, n);
    EXPECT_EQ(Bytes(loaded), Bytes(s)) << n;
  }
}

// Full 63-character names in every slot, with characters that leave only
// some marker values free, still come back to the byte.
TEST(SettingsCodec, FullNamesAndFewFreeMarkersSurvive) {
  Settings s = Defaults();
  s.action = kCustomSplit;
  s.outputOption = kAppendWarn;  // uses the value 3
  s.gamesPerFile = 16000;        // bytes 128 and 62
  Assign(s.signalString, "<<split>>");
  int next = 1;
  auto name = [&next] {
    std::string text;
    while (text.size() < 63) {
      char c = static_cast<char>(next);
      next = next % 251 + 1;  // 1 to 251 except the few values kept free below
      if (c == 3 || c == 17 || c == static_cast<char>(200)) continue;
      text.push_back(c);
    }
    return text;
  };
  Assign(s.splitSource, name());
  Assign(s.combineDestination, name());
  for (int i = 0; i < 10; ++i) Assign(s.combineSources[i], name());
  for (int i = 0; i < 10; ++i) Assign(s.splitDestinations[i], name());
  CompactSettings(s);

  std::string text = Encode(s);
  // Free are 17, 200, 252, 253 and 254: no marker for runs of 2 zero bytes.
  ASSERT_GE(text.size(), 6u);
  EXPECT_EQ(text.substr(0, 6), "\x11\xC8\xFC\xFD\xFE\xFF");
  EXPECT_EQ(text.find('\0'), std::string::npos);
  Settings back = Untouched();
  ASSERT_TRUE(DecodeSettings(text, back));
  EXPECT_EQ(Bytes(back), Bytes(s));
}

// Records that use up the free values: a header byte without a marker holds
// 255, and with no value free at all nothing is written.
TEST(SettingsCodec, RecordsThatUseUpTheMarkers) {
  auto fill = [](Settings& s, int from, int to) {
    std::string all;
    for (int v = from; v <= to; ++v) all.push_back(static_cast<char>(v));
    for (int i = 0; i < 10 && !all.empty(); ++i) {
      Assign(s.combineSources[i], all);
      all.erase(0, std::min<size_t>(all.size(), 63));
    }
  };

  Settings two = Defaults();
  fill(two, 1, 252);  // leaves 253 and 254
  std::string text = Encode(two);
  EXPECT_EQ(text.substr(0, 6), "\xFD\xFE\xFF\xFF\xFF\xFF");
  Settings back = Untouched();
  ASSERT_TRUE(DecodeSettings(text, back));
  EXPECT_EQ(Bytes(back), Bytes(two));

  // The byte 255 in the data then reads as a run marker: the text fails.
  Settings with255 = two;
  fill(with255, 1, 252);
  Assign(with255.combineDestination, "\xFF");
  text = Encode(with255);
  EXPECT_EQ(text.substr(0, 6), "\xFD\xFE\xFF\xFF\xFF\xFF");
  back = Untouched();
  EXPECT_FALSE(DecodeSettings(text, back));
  EXPECT_EQ(Bytes(back), Bytes(Untouched()));

  Settings none = Defaults();
  fill(none, 1, 254);
  EXPECT_EQ(Encode(none), "");
  TempDir dir;
  dir.Write("Parvex.INI", "previous");
  SaveSettings(dir.Path("Parvex.INI"), none);
  EXPECT_EQ(dir.Read("Parvex.INI"), "previous");
}

// The loader's verdict on whole files; the record stays untouched unless loaded.
TEST(SettingsFile, VerdictsOnDamagedFiles) {
  const std::string good = kDefaultText + "\r\n";
  std::string changedToMarker = good;
  changedToMarker[30] = '\x07';  // a name character made a run marker
  std::string zeroInside = good;
  zeroInside[60] = '\0';
  std::string headerLoop = good;
  headerLoop[5] = '\x03';  // expands the zero marker into itself
  std::string everyRunLong = std::string("\x03\x05\x06\x07\x08\x0C") + "@3.5" +
                             std::string(1425, '\x05') + "\r\n";  // 1437 bytes
  std::string oversized = kDefaultText + std::string(1437 - 136, ' ') + "\r\n";
  struct Case {
    const char* what;
    std::string file;
    SettingsFileVerdict verdict;
  };
  const Case cases[] = {
      {"good", good, SettingsFileVerdict::kLoaded},
      {"good without the line end but with two other bytes", kDefaultText + "xy",
       SettingsFileVerdict::kLoaded},
      {"one body byte removed", good.substr(0, 40) + good.substr(41), SettingsFileVerdict::kBadIni},
      {"one body byte added", good.substr(0, 40) + "x" + good.substr(40),
       SettingsFileVerdict::kBadIni},
      {"a byte changed into a run marker", changedToMarker, SettingsFileVerdict::kBadIni},
      {"line end missing", kDefaultText, SettingsFileVerdict::kBadIni},
      {"a zero byte inside", zeroInside, SettingsFileVerdict::kBadIni},
      {"a zero byte before the version", std::string("\x03\0", 2) + good.substr(2),
       SettingsFileVerdict::kNewVersion},
      {"a marker that expands into itself", headerLoop, SettingsFileVerdict::kBadIni},
      {"runs that would expand past the work areas", everyRunLong, SettingsFileVerdict::kBadIni},
      {"more than 1437 bytes", oversized, SettingsFileVerdict::kBadIni},
      {"more than 1437 bytes, no version", std::string(5000, 'a'),
       SettingsFileVerdict::kNewVersion},
      {"version only, shorter than the header", "@3.5\r\n", SettingsFileVerdict::kBadIni},
      {"header and version, nothing else", "\x03\x05\x06\x07\x08\x0C\x04@3.5\r\n",
       SettingsFileVerdict::kBadIni},
      {"a text file of another kind", "[Parvex]\r\nAction=Split\r\n",
       SettingsFileVerdict::kNewVersion},
      {"empty", "", SettingsFileVerdict::kNewVersion},
      {"one byte", "@", SettingsFileVerdict::kNewVersion},
      {"the version cut by the line end", "xxxxxx@3.5", SettingsFileVerdict::kNewVersion},
  };
  for (const Case& c : cases) {
    Console console = ScriptedConsole("");
    Settings s = Untouched();
    std::string head = c.file.substr(0, sizeof(Settings));
    EXPECT_EQ(ParseSettingsFile(head, c.file.size(), s), c.verdict) << c.what;
    if (c.verdict == SettingsFileVerdict::kLoaded) {
      EXPECT_EQ(Bytes(s), Bytes(Defaults())) << c.what;
    } else {
      EXPECT_EQ(Bytes(s), Bytes(Untouched())) << c.what;
    }
    EXPECT_EQ(console.output, "") << c.what;
  }
}

TEST(SettingsFile, LoaderMessages) {
  struct Case {
    std::string file;  // "" for none
    bool directory;
    bool loaded;
    std::string output;
  };
  const std::string pause = "\n Press Enter to continue... ";
  const Case cases[] = {
      {"", false, false, ""},
      {"", true, false, ""},  // a directory of that name is not a settings file
      {kDefaultText + "\r\n", false, true, ""},
      {"some other text\r\n", false, false, "\a\n defaults will be set (new version)\n" + pause},
      {kDefaultText.substr(0, 100) + "\r\n", false, false,
       "\a\n defaults will be set (bad .INI)\n" + pause},
  };
  for (const Case& c : cases) {
    TempDir dir;
    if (c.directory) {
      ASSERT_TRUE(MakeDirectory(dir.Path("Parvex.INI")));
    }
    if (!c.file.empty()) dir.Write("Parvex.INI", c.file);
    Console console = ScriptedConsole("typed away\n");
    Settings s = Untouched();
    EXPECT_EQ(LoadSettings(console, dir.Path("Parvex.INI"), s), c.loaded) << c.output;
    EXPECT_EQ(console.output, c.output);
    if (!c.loaded) {
      EXPECT_EQ(Bytes(s), Bytes(Untouched()));
    }
  }
}

TEST(SettingsFile, SaveReplacesTheFileOrLeavesItWhole) {
  TempDir dir;
  Console console = ScriptedConsole("");
  Settings s = Defaults();
  dir.Write("Parvex.INI", std::string(3000, 'x'));
  SaveSettings(dir.Path("Parvex.INI"), s);
  EXPECT_EQ(dir.Read("Parvex.INI"), kDefaultText + "\r\n");

  // A save that cannot write more than 50 bytes fails part-way and leaves
  // the previous file as it was, with no work file beside it.
  s.gamesPerFile = 5;
  {
    FaultyFiles faults;
    faults.FailWhere([&](const std::string& path) { return path.starts_with(dir.path); },
                     {.writeAfter = 50});
    SaveSettings(dir.Path("Parvex.INI"), s);
    EXPECT_EQ(faults.faultedOpens, 1) << "the work file";
  }
  EXPECT_EQ(dir.Read("Parvex.INI"), kDefaultText + "\r\n");
  EXPECT_EQ(dir.List(), std::vector<std::string>{"Parvex.INI"});

  // Nowhere to write: silent, and nothing is created.
  SaveSettings(dir.Path("missing/Parvex.INI"), s);
  EXPECT_FALSE(dir.Exists("missing"));
  // A directory of that name stays a directory.
  ASSERT_TRUE(MakeDirectory(dir.Path("sub")));
  ASSERT_TRUE(MakeDirectory(dir.Path("sub/Parvex.INI")));
  SaveSettings(dir.Path("sub/Parvex.INI"), s);
  EXPECT_EQ(dir.List(), (std::vector<std::string>{"Parvex.INI", "sub"}));
  EXPECT_EQ(console.output, "");
}

TEST(SettingsFile, SaveWritesThroughALink) {
  TempDir dir;
  Console console = ScriptedConsole("");
  Settings s = Defaults();
  ASSERT_TRUE(MakeDirectory(dir.Path("kept")));
  dir.Write("kept/settings", "old");
  if (!MakeSymbolicLink(Native("kept/settings"), dir.Path("linked.INI")))
    GTEST_SKIP() << "symbolic links cannot be made here";
  // The link stays a link and its target gets the settings.
  SaveSettings(dir.Path("linked.INI"), s);
  EXPECT_TRUE(std::filesystem::is_symlink(dir.Path("linked.INI")));
  SaveSettings(dir.Path("kept/direct.INI"), s);
  EXPECT_EQ(dir.Read("kept/settings"), dir.Read("kept/direct.INI"));
  EXPECT_NE(dir.Read("kept/settings"), "old");

  // A name that holds a NUL names no file, not the link its first part names.
  dir.Write("kept/settings", "old");
  SaveSettings(dir.Path("linked.INI") + std::string(1, '\0') + "x", s);
  EXPECT_EQ(dir.Read("kept/settings"), "old");
  EXPECT_EQ(dir.List(), (std::vector<std::string>{"kept", "linked.INI"}));
}

// Every call of the save fails in its turn, for a plain file and for one
// reached through a link: the previous file stays whole, no work file is left,
// and the save stays silent, as it is whenever it fails.
TEST(SettingsFile, EachCallOfTheSaveFailsInItsTurn) {
  const std::string old = "the previous settings";
  for (bool throughLink : {false, true}) {
    TempDir dir;
    Console console = ScriptedConsole("");
    const Settings s = Defaults();
    ASSERT_TRUE(MakeDirectory(dir.Path("kept")));
    const std::string file = throughLink ? "kept/Parvex.INI" : "Parvex.INI";
    if (throughLink && !MakeSymbolicLink(Native("kept/Parvex.INI"), dir.Path("Parvex.INI")))
      continue;  // symbolic links cannot be made here
    SCOPED_TRACE(throughLink ? "through a link" : "a plain file");
    // The entries of the directory and of kept/, where a work file would show.
    auto entriesNow = [&] {
      std::vector<std::string> top = dir.List(), inKept;
      for (const auto& e : std::filesystem::directory_iterator(dir.Path("kept")))
        inKept.push_back(e.path().filename().string());
      std::sort(inKept.begin(), inKept.end());
      return std::make_pair(top, inKept);
    };
    dir.Write(file, old);
    const auto [topBefore, keptBefore] = entriesNow();
    for (RawCall call : {RawCall::kResolve, RawCall::kOpen, RawCall::kWrite, RawCall::kSync,
                         RawCall::kClose, RawCall::kReplace}) {
      SCOPED_TRACE(testing::Message() << "call kind " << static_cast<int>(call));
      int calls = 0;
      for (int nth = 0; nth == 0 || nth <= calls; ++nth) {
        SCOPED_TRACE(testing::Message() << "call " << nth << " fails");
        dir.Write(file, old);
        {
          FaultyFiles faults;
          faults.FailNthCall([&](const std::string& path) { return path.starts_with(dir.path); },
                             call, nth, kDiskFullError);
          SaveSettings(dir.Path("Parvex.INI"), s);
          if (nth == 0) calls = faults.CallsCounted();
        }
        EXPECT_EQ(dir.Read(file), nth == 0 ? kDefaultText + "\r\n" : old);
        EXPECT_EQ(entriesNow(), std::make_pair(topBefore, keptBefore)) << "a work file is left";
      }
      EXPECT_GE(calls, 1) << "the save makes no such call through the seam";
    }
    EXPECT_TRUE(throughLink == std::filesystem::is_symlink(dir.Path("Parvex.INI")));
    EXPECT_EQ(console.output, "");
  }
}

TEST(SettingsFileDeathTest, AReadShorterThanTheFileEndsTheProgram) {
  TempDir dir;
  const std::string path = dir.Path("Parvex.INI");
  dir.Write("Parvex.INI", kDefaultText + "\r\n");
  EXPECT_EXIT(
      {
        // The file seems to end after 100 of its bytes.
        FaultyFiles faults;
        faults.Fail(path, {.readAfter = 100, .readError = 0});
        Console console = ScriptedConsole("\n");
        console.out = StandardErrorHandle();
        Settings s;
        LoadSettings(console, path, s);
      },
      testing::ExitedWithCode(1), "Terminating Error: INI logic #7489\nPress Enter to Halt...$");
}

}  // namespace
