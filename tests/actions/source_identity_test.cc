// A source whose identity cannot be taken once it is open could not be told
// apart from a destination that is the same file: every action refuses it
// as a source it cannot open, and no file is written over.
#include <gtest/gtest.h>

#include "driver/program.h"
#include "settings/settings.h"
#include "support/faulty_files.h"
#include "support/harness.h"

namespace {

const std::string kGames = "[Event \"a\"]\r\n\r\n1. e4 1-0\r\n\r\n";

// Fails the `nth` identity taken of a file open under `path`.
void FailIdentity(FaultyFiles& faults, const std::string& path, int nth) {
  faults.FailNthCall([path](const std::string& p) { return p == path; }, RawCall::kIdentityOfOpen,
                     nth, 0);
}

TEST(SourceIdentityDeathTest, SplitRefusesASourceWithoutItsIdentity) {
  TempDir dir;
  dir.Write("games.pgn", kGames);
  const std::string source = dir.Path("games.pgn");
  EXPECT_EXIT(
      {
        Console console = ScriptedConsole("");
        console.out = StandardErrorHandle();  // a death test sees standard error
        FaultyFiles faults;
        FailIdentity(faults, source, 1);
        RunChosenAction(console, ActionSettings(dir, kSplit, {"games.pgn"}, {"games.pgn"}));
      },
      testing::ExitedWithCode(1), LiteralPattern("Terminating Error: could not open " + source));
  EXPECT_EQ(dir.Read("games.pgn"), kGames);
}

TEST(SourceIdentity, CustomSplitRefusesASourceWithoutItsIdentity) {
  TempDir dir;
  dir.Write("games.pgn", kGames);
  const std::string source = dir.Path("games.pgn");
  Console console = ScriptedConsole("");
  bool succeeded;
  {
    FaultyFiles faults;
    FailIdentity(faults, source, 1);
    succeeded =
        RunChosenAction(console, ActionSettings(dir, kCustomSplit, {"games.pgn"}, {"games.pgn"}));
  }
  EXPECT_FALSE(succeeded);
  EXPECT_EQ(console.output, "\n\n Could not open " + source + "\n");
  EXPECT_EQ(dir.Read("games.pgn"), kGames);
}

// Combine's destination did not exist when the run began, and is named as
// its second source too: whichever identity of that file fails, its own
// text is never copied into it (the destination's own refused as one that
// cannot be created, the source's as one that cannot be opened).
TEST(SourceIdentity, CombineNeverCopiesItsDestinationIntoItself) {
  for (int nth = 1;; ++nth) {
    SCOPED_TRACE(nth);
    TempDir dir;
    dir.Write("A", "one\r\n");
    const std::string out = dir.Path("Out.txt");
    Console console = ScriptedConsole("");
    bool succeeded;
    int counted;
    {
      FaultyFiles faults;
      FailIdentity(faults, out, nth);
      succeeded =
          RunChosenAction(console, ActionSettings(dir, kCombine, {"A", "Out.txt"}, {"Out.txt"}));
      counted = faults.CallsCounted();
    }
    EXPECT_FALSE(succeeded) << console.output;
    const std::string written = dir.Read("Out.txt");
    EXPECT_TRUE(written == "" || written == "\r\none\r\n") << written << console.output;
    EXPECT_TRUE(console.output.ends_with("\n\n Could not create " + out + "\n") ||
                console.output.ends_with("\n\n Could not open " + out + "\n"))
        << console.output;
    if (nth >= counted) break;
  }
}

}  // namespace
