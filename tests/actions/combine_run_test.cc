// Combine run directly, on settings the default screen does not give: ten
// sources, appending, the destination among the sources, unreadable sources.
#include <gtest/gtest.h>

#include <vector>

#include "actions/combine/combine.h"
#include "screen/screen_request.h"
#include "settings/settings.h"
#include "support/faulty_files.h"
#include "support/harness.h"

namespace {

// The action run directly, for settings the default screen does not give.
struct Combined {
  bool succeeded;
  std::string console;
};

// Sources are names in `dir`, or absolute paths.
Combined Combine(const TempDir& dir, const std::string& destination,
                 const std::vector<std::string>& sources, uint8_t option,
                 const std::string& typed = "") {
  Settings settings = ActionSettings(dir, kCombine, sources, {destination});
  settings.outputOption = option;
  Console console = ScriptedConsole(typed);
  bool succeeded = RunCombine(console, ScreenRunRequest(settings));
  return {succeeded, console.output};
}

TEST(CombineAction, AppendsTenSourcesAfterTheOldTextCutAtTheEndMark) {
  OnBothIoPaths([&](bool) {
    TempDir dir;
    dir.Write("Out.txt", "old\r\n\x1a\x1a");
    std::vector<std::string> sources;
    std::string expected = "old\r\n", report = "\n";
    for (int i = 1; i <= 10; ++i) {
      std::string name = "S" + std::to_string(i);
      sources.push_back(name);
      // Every third source holds nothing but empty lines (or nothing at all).
      bool blank = i % 3 == 0;
      dir.Write(name,
                blank ? std::string(i == 3 ? "" : "\r\n\n\r") : "t" + std::to_string(i) + "\n");
      if (!blank) expected += "\r\nt" + std::to_string(i) + "\r\n";
      report +=
          " " + std::string(blank ? "0" : "2") + " lines appended to " + dir.Path("Out.txt") + "\n";
    }
    Combined run = Combine(dir, "Out.txt", sources, kAppendNoWarning);
    EXPECT_TRUE(run.succeeded);
    EXPECT_EQ(run.console, report);
    EXPECT_EQ(dir.Read("Out.txt"), expected);
  });
}

TEST(CombineAction, WithoutSourcesTheDestinationIsOnlyEmptied) {
  OnBothIoPaths([&](bool) {
    TempDir dir;
    dir.Write("Out.txt", "old\r\n");
    Combined run = Combine(dir, "Out.txt", {}, kOverwriteNoWarning);
    EXPECT_TRUE(run.succeeded);
    EXPECT_EQ(run.console, "\n");
    EXPECT_EQ(dir.Read("Out.txt"), "");
  });
}

TEST(CombineAction, ADestinationThatIsASourceIsNotOpened) {
  OnBothIoPaths([&](bool) {
    // The settings screen refuses it too; the run does not rely on that.
    for (bool symbolic : {false, true}) {
      TempDir dir;
      dir.Write("A", "one\r\n");
      dir.Write("B", "two\r\n");
      // Out.txt is another name for B: a hard link, or a symbolic one where links can be made.
      if (symbolic ? !MakeSymbolicLink("B", dir.Path("Out.txt"))
                   : !MakeHardLink(dir.Path("B"), dir.Path("Out.txt")))
        continue;
      Combined run = Combine(dir, "Out.txt", {"A", "B"}, kAppendNoWarning);
      EXPECT_FALSE(run.succeeded);
      const std::string out = dir.Path("Out.txt");
      EXPECT_EQ(run.console, "\n\n " + out + " is not opened: it is a source of this run\n\n" +
                                 " Could not create " + out + "\n")
          << symbolic;
      EXPECT_EQ(dir.Read("B"), "two\r\n");
    }
  });
}

TEST(CombineAction, ASourceThatCannotBeReadToItsEndIsReported) {
  OnBothIoPaths([&](bool) {
    TempDir dir;
    dir.Write("A", "one\r\n");
    dir.Write("B", "two\r\nthree\r\n");
    // Reading B fails after its first line.
    FaultyFiles faults;
    faults.Fail(dir.Path("B"), {.readAfter = 5});
    Combined run = Combine(dir, "Out.txt", {"A", "B", "A"}, kOverwriteNoWarning);
    EXPECT_FALSE(run.succeeded);
    const std::string out = dir.Path("Out.txt");
    EXPECT_EQ(run.console, "\n 2 lines written to " + out + "\n\n A read error (" +
                               std::to_string(kReadFaultError) + ") occurred while reading " +
                               dir.Path("B") + "; " + out + " is incomplete\n");
    EXPECT_EQ(dir.Read("Out.txt"), "\r\none\r\n");
  });
}

TEST(CombineAction, ASourceThatIsTheNewDestinationIsNotRead) {
  OnBothIoPaths([&](bool) {
    // The destination does not exist when it is opened, so only the source's
    // own identity, taken when it is opened, shows that it is the destination.
    TempDir dir;
    dir.Write("A", NumberedLines(17000, "\r\n"));
    Combined run = Combine(dir, "Out.txt", {"A", "Out.txt"}, kAppendWarn);
    EXPECT_FALSE(run.succeeded);
    const std::string out = dir.Path("Out.txt");
    EXPECT_EQ(run.console, "\n 16000 lines written to " + out + "\n 1001 lines written to " + out +
                               "\n\n " + out + " is not read: it is the destination of this run\n" +
                               "\n Could not open " + out + "\n");
    EXPECT_EQ(dir.Read("Out.txt"), "\r\n" + NumberedLines(17000, "\r\n"));
  });
}

}  // namespace
