// FileExists and CanCreateFile on real directory entries.
#include "console/file_checks.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "e2e/harness.h"
#include "unit/faulty_files.h"

namespace {

TEST(FileChecks, FileExistsFindsOrdinaryFilesOnly) {
  TempDir dir;
  dir.Write("ab.txt", "x");
  dir.Write(".hidden", "x");
  mkdir(dir.Path("folder").c_str(), 0755);
  ASSERT_EQ(symlink("ab.txt", dir.Path("link").c_str()), 0);
  Console console = ScriptedConsole("");
  struct Case {
    std::string name;
    bool exists;
  } cases[] = {
      {"ab.txt", true},
      {"link", true},
      {"AB.TXT", false},
      {"missing", false},
      {"folder", false},
      {".hidden", false},
      {"a*.txt", true},
      {"a?.txt", true},
      {"b*", false},
      {"?b.txt", false},
      {"fold*", false},
      // Only "?" and "*" are wildcards: brackets and the backslash stand for themselves.
      {"x[1].txt", true},
      {"x[12].txt", false},
      {"x1.txt", false},
      {"x[1]*", true},
      {"y\\?.txt", true},
      {"y*", true},
      {"yz.txt", false},
  };
  dir.Write("x[1].txt", "x");
  dir.Write("y\\a.txt", "x");
  for (const Case& c : cases) EXPECT_EQ(FileExists(console, dir.Path(c.name)), c.exists) << c.name;
  // Only the first 63 characters count.
  std::string name = dir.Path("");
  name += std::string(63 - name.size(), 'n');
  dir.Write(name.substr(dir.path.size() + 1), "x");
  EXPECT_TRUE(FileExists(console, name + "tail beyond the limit"));
}

TEST(FileChecks, CanCreateFileProbesWithoutHarm) {
  TempDir dir;
  Console console = ScriptedConsole("");
  bool existed = true;

  EXPECT_TRUE(CanCreateFile(console, dir.Path("new.pgn"), existed));
  EXPECT_FALSE(existed);
  EXPECT_FALSE(dir.Exists("new.pgn")) << "the probe is erased";

  dir.Write("kept.pgn", "games");
  chmod(dir.Path("kept.pgn").c_str(), 0444);
  EXPECT_TRUE(CanCreateFile(console, dir.Path("kept.pgn"), existed));
  EXPECT_TRUE(existed);
  EXPECT_EQ(dir.Read("kept.pgn"), "games");

  EXPECT_FALSE(CanCreateFile(console, dir.Path("no-such-dir/x.pgn"), existed));
  EXPECT_FALSE(existed);

  // Entries that are not ordinary files are never truncated or erased.
  dir.Write(".hidden", "secret");
  EXPECT_FALSE(CanCreateFile(console, dir.Path(".hidden"), existed));
  EXPECT_EQ(dir.Read(".hidden"), "secret");
  mkdir(dir.Path("folder").c_str(), 0755);
  EXPECT_FALSE(CanCreateFile(console, dir.Path("folder"), existed));
  EXPECT_TRUE(dir.Exists("folder"));
}

TEST(FileChecksDeathTest, UnusableNamesEndTheProgram) {
  for (std::string name : {"", " lead.txt", "*.txt"}) {
    EXPECT_EXIT(
        {
          Console console = ScriptedConsole("\n");
          console.out = StandardErrorHandle();
          FileExists(console, name);
        },
        testing::ExitedWithCode(1), "Terminating Error: \\*\\*\\*bad file name")
        << "'" << name << "'";
  }
  EXPECT_EXIT(
      {
        Console console = ScriptedConsole("\n");
        bool existed;
        CanCreateFile(console, "*", existed);
      },
      testing::ExitedWithCode(1), "");
}

TEST(FileChecksDeathTest, AProbeThatCannotBeClosedEndsInTheMessageWindow) {
  TempDir dir;
  const std::string path = dir.Path("probe.pgn");
  EXPECT_EXIT(
      {
        FaultyFiles faults;
        faults.Fail(path, {.closeError = kDiskFullError});
        Console console = ScriptedConsole("\n");
        console.out = StandardErrorHandle();
        bool existed;
        CanCreateFile(console, path, existed);
      },
      testing::ExitedWithCode(kMessageWindowStatus),
      "An I/O error has occurred at 204. The result code is " + std::to_string(kDiskFullError));
}

}  // namespace
