// The dialogue fuzzer's cases: a run's case depends only on its seed and
// number, and the settings files it makes up are settings files to the
// program: its own codec and the program's agree both ways.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <set>

#include "dialogue_fuzz/generate.h"
#include "settings/settings.h"
#include "settings/settings_codec.h"
#include "settings/settings_file.h"
#include "support/harness.h"

namespace {

std::string Bytes(const Settings& s) {
  return std::string(reinterpret_cast<const char*>(&s), sizeof s);
}

std::string DefaultSettingsFile() {
  Settings s;
  SetDefaultSettings(s);
  CompactSettings(s);
  TempDir dir;
  Console console = ScriptedConsole("");
  SaveSettings(dir.Path("Parvex.INI"), s);
  return dir.Read("Parvex.INI");
}

TEST(DialogueGenerate, ARunsCaseDependsOnlyOnItsSeedAndNumber) {
  const std::vector<std::string> pool = {DefaultSettingsFile()};
  std::set<std::string> seen;
  for (uint64_t i = 0; i < 60; ++i) {
    std::string once = FormatCase(GenerateCase(7, i, pool, {}));
    EXPECT_EQ(FormatCase(GenerateCase(7, i, pool, {})), once) << i;
    seen.insert(once);
  }
  EXPECT_GT(seen.size(), 55u);
  EXPECT_NE(FormatCase(GenerateCase(8, 0, pool, {})), FormatCase(GenerateCase(7, 0, pool, {})));
}

TEST(DialogueGenerate, ItsSettingsCodecAgreesWithTheProgramsBothWays) {
  const std::string file = DefaultSettingsFile();
  Settings defaults;
  SetDefaultSettings(defaults);
  CompactSettings(defaults);
  EXPECT_EQ(EncodeSettingsRecord(Bytes(defaults)), file);
  EXPECT_EQ(DecodeSettingsFile(file), Bytes(defaults));

  Random r(11);
  Console console = ScriptedConsole("");
  int loaded = 0, refused = 0, unencodable = 0;
  for (int i = 0; i < 400; ++i) {
    // A record of mostly zero bytes with some values strewn in.
    std::string record(sizeof(Settings), '\0');
    std::memcpy(record.data() + 6, "\x04@3.5", 5);
    for (size_t n = r.Below(i < 200 ? 40 : 600); n > 0; --n)
      record[6 + r.Below(1430)] = static_cast<char>(1 + r.Below(255));
    // From 300 on, every byte value but a few (none from 340 on) stands in
    // the record, so that few markers or none are left free.
    if (i >= 300)
      for (int v = 1; v <= 255; ++v)
        if (i >= 340 || v % 97 != i % 97) record[11 + v] = static_cast<char>(v);
    Settings work;
    std::memcpy(&work, record.data(), sizeof work);
    std::string_view theirs = EncodeSettings(work);
    std::optional<std::string> mine = EncodeSettingsRecord(record);
    ASSERT_EQ(mine.has_value(), !theirs.empty()) << i;
    if (!mine) {
      ++unencodable;
      continue;
    }
    EXPECT_EQ(*mine, std::string(theirs) + "\r\n") << i;
    // A damaged copy: both codecs refuse it, or both read the same record.
    std::string damaged = *mine;
    for (size_t n = r.Below(3); n > 0; --n)
      damaged[r.Below(damaged.size())] = static_cast<char>(r.Below(256));
    Settings read;
    SettingsFileVerdict verdict = ParseSettingsFile(damaged, damaged.size(), read);
    std::optional<std::string> decoded = DecodeSettingsFile(damaged);
    ASSERT_EQ(decoded.has_value(), verdict == SettingsFileVerdict::kLoaded) << i;
    if (decoded) {
      // The program takes the default in place of an action, an output option
      // or a games count no screen gives.
      std::string expected = *decoded;
      int16_t games;
      std::memcpy(&games, expected.data() + offsetof(Settings, gamesPerFile), sizeof games);
      if (games < 1 || games > 16000) {
        games = 200;
        std::memcpy(expected.data() + offsetof(Settings, gamesPerFile), &games, sizeof games);
      }
      char& action = expected[offsetof(Settings, action)];
      if (static_cast<unsigned char>(action) > 2) action = 0;
      char& option = expected[offsetof(Settings, outputOption)];
      if (static_cast<unsigned char>(option) > 3) option = 1;
      EXPECT_EQ(expected, Bytes(read)) << i;
      ++loaded;
    } else {
      ++refused;
    }
  }
  // Every way was tried: files that load, files that are refused, records
  // with no marker left.
  EXPECT_GT(loaded, 20);
  EXPECT_GT(refused, 20);
  EXPECT_GT(unencodable, 20);
}

}  // namespace
