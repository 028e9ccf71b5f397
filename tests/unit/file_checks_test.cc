// FileExists, SourceFileExists and CanCreateFile on real directory entries.
#include "console/file_checks.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "platform/file_names.h"
#include "support/faulty_files.h"
#include "support/harness.h"

namespace {

TEST(FileChecks, FileExistsFindsOrdinaryFilesOnly) {
  TempDir dir;
  dir.Write("ab.txt", "x");
  dir.Write(".hidden", "x");
  ASSERT_TRUE(MakeHidden(dir.Path(".hidden")));
  dir.Write("x[1].txt", "x");
  ASSERT_TRUE(MakeDirectory(dir.Path("folder")));
  const bool links = MakeSymbolicLink("ab.txt", dir.Path("link"));
  // A backslash is an ordinary character of a POSIX name; on Windows it separates.
  if (!kWindows) dir.Write("y\\a.txt", "x");
  enum Outcome { kNo, kYes, kNotHere };  // kNotHere: no case on this platform
  struct Case {
    std::string name;
    Outcome posix, windows;
  } cases[] = {
      {"ab.txt", kYes, kYes},
      {"link", kYes, links ? kYes : kNotHere},
      {"AB.TXT", kNo, kYes},  // names are case-blind on Windows
      {"A*.TXT", kNo, kYes},
      {"missing", kNo, kNo},
      {"folder", kNo, kNo},
      {".hidden", kNo, kNo},
      {"a*.txt", kYes, kYes},
      {"a?.txt", kYes, kYes},
      {"b*", kNo, kNo},
      {"?b.txt", kNo, kNo},
      {"fold*", kNo, kNo},
      // Only "?" and "*" are wildcards: brackets and the backslash stand for themselves.
      {"x[1].txt", kYes, kYes},
      {"x[12].txt", kNo, kNo},
      {"x1.txt", kNo, kNo},
      {"x[1]*", kYes, kYes},
      {"y\\?.txt", kYes, kNotHere},
      {"y*", kYes, kNotHere},
      {"yz.txt", kNo, kNo},
      {"folder/../ab.txt", kYes, kYes},
  };
  Console console = ScriptedConsole("");
  for (const Case& c : cases) {
    Outcome expected = kWindows ? c.windows : c.posix;
    if (expected != kNotHere) {
      EXPECT_EQ(FileExists(console, dir.Path(c.name)), expected == kYes) << c.name;
    }
  }
  if (!links) std::printf("no symbolic links here: their case is left out\n");
  // The whole name counts, however long: a name past 63 bytes is not cut
  // to one that exists.
  std::string name = dir.Path("");
  name += std::string(63 - name.size(), 'n');
  dir.Write(name.substr(dir.path.size() + 1), "x");
  EXPECT_FALSE(FileExists(console, name + "tail beyond the limit"));
  dir.Write(name.substr(dir.path.size() + 1) + "tail beyond the limit", "x");
  EXPECT_TRUE(FileExists(console, name + "tail beyond the limit"));
}

// SourceFileExists wants an entry whose own name is the one given. "C?.pgn" is therefore true on
// POSIX, where a file of just that name is written above, and "C*.pgn" is false although it
// matches files.
TEST(FileChecks, ASourceIsFoundByExactlyItsName) {
  TempDir dir;
  dir.Write("Capablanca.pgn", "x");
  dir.Write(".hidden", "x");
  ASSERT_TRUE(MakeHidden(dir.Path(".hidden")));
  ASSERT_TRUE(MakeDirectory(dir.Path("folder")));
  // Only a POSIX name can hold a wildcard character.
  if (!kWindows) dir.Write("C?.pgn", "x");
  struct Case {
    std::string name;
    bool posix, windows;
  } cases[] = {
      {"Capablanca.pgn", true, true},
      {"CAPABLANCA.PGN", false, true},
      {"C*.pgn", false, false},  // a pattern that matches is not the name of a file
      {"Capablanca.pg?", false, false},
      {"C?.pgn", true, false},
      {".hidden", false, false},
      {"folder", false, false},
      {"folder/../Capablanca.pgn", true, true},
      {"missing.pgn", false, false},
  };
  Console console = ScriptedConsole("");
  for (const Case& c : cases) {
    EXPECT_EQ(SourceFileExists(console, dir.Path(c.name)), kWindows ? c.windows : c.posix)
        << c.name;
    // Asked about a destination, the same name is still a pattern.
    if (c.name == "C*.pgn") {
      // The pair of calls pins down the difference: with the same directory and console,
      // FileExists accepts the pattern that SourceFileExists has just refused.
      EXPECT_TRUE(FileExists(console, dir.Path(c.name)));
    }
  }
}

// On POSIX the expected result is the typed text unchanged. On Windows a lone quote stays, since
// one character cannot be both ends of a pair, and "a"."b" stays because dropping its outer quotes
// would leave a"."b.
TEST(FileChecks, OneEnclosingPairOfQuotesLeavesATypedNameOnWindows) {
  struct Case {
    std::string typed, windows;
  } cases[] = {
      {"\"C:\\games\\big.pgn\"", "C:\\games\\big.pgn"},
      {"\"a b.pgn\"", "a b.pgn"},
      {"\"\"", ""},
      {"\"", "\""},
      {"\"a.pgn", "\"a.pgn"},
      {"a.pgn\"", "a.pgn\""},
      {"\"a\".\"b\"", "\"a\".\"b\""},  // not one pair
      {" \"a.pgn\"", " \"a.pgn\""},    // the pair must enclose the whole line
      {"a.pgn", "a.pgn"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(WithoutNameQuotes(c.typed), kWindows ? c.windows : c.typed) << c.typed;
}

// The calls share one console and one flag, and their order matters: each of the first three must
// change the value that the flag had before it.
TEST(FileChecks, CanCreateFileProbesWithoutHarm) {
  TempDir dir;
  Console console = ScriptedConsole("");
  // Starts as true so that the check after the first call proves that CanCreateFile itself stored
  // false.
  bool existed = true;

  EXPECT_TRUE(CanCreateFile(console, dir.Path("new.pgn"), existed));
  EXPECT_FALSE(existed);
  EXPECT_FALSE(dir.Exists("new.pgn")) << "the probe is erased";

  dir.Write("kept.pgn", "games");
  ASSERT_TRUE(MakeReadOnly(dir.Path("kept.pgn")));
  // A read-only file still counts as one that can be created, and the probe must leave its content
  // as it was.
  EXPECT_TRUE(CanCreateFile(console, dir.Path("kept.pgn"), existed));
  EXPECT_TRUE(existed);
  EXPECT_EQ(dir.Read("kept.pgn"), "games");

  // The flag is still true from kept.pgn, so this also shows that it is reset when the probe
  // fails.
  EXPECT_FALSE(CanCreateFile(console, dir.Path("no-such-dir/x.pgn"), existed));
  EXPECT_FALSE(existed);

  // Entries that are not ordinary files are never truncated or erased.
  dir.Write(".hidden", "secret");
  ASSERT_TRUE(MakeHidden(dir.Path(".hidden")));
  // Only the refusal and the untouched entry are checked for these two. What the flag holds
  // afterwards is left open.
  EXPECT_FALSE(CanCreateFile(console, dir.Path(".hidden"), existed));
  EXPECT_EQ(dir.Read(".hidden"), "secret");
  ASSERT_TRUE(MakeDirectory(dir.Path("folder")));
  EXPECT_FALSE(CanCreateFile(console, dir.Path("folder"), existed));
  EXPECT_TRUE(dir.Exists("folder"));
}

// EXPECT_EXIT runs its statement in a child process and matches the pattern against standard
// error, which is why the console's output is sent there. The doubled backslashes make the three
// stars literal instead of repetition operators.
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
  // A bare wildcard must end the program here too. The empty pattern matches any output, so only
  // the exit code counts.
  EXPECT_EXIT(
      {
        Console console = ScriptedConsole("\n");
        bool existed;
        CanCreateFile(console, "*", existed);
      },
      testing::ExitedWithCode(1), "");
}

// The fault is set inside the statement, so it acts in the child process alone. It strikes at the
// close, after the probe has been opened, and the program must then leave with
// kMessageWindowStatus, not with the 1 that a bad name gives.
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
