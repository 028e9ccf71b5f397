// Custom Split run directly on settings given here: the names, the questions
// and the failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "actions/custom_split/custom_split.h"
#include "screen/screen_request.h"
#include "settings/settings.h"
#include "support/faulty_files.h"
#include "support/harness.h"
#include "support/stepping_clock.h"

namespace {

// What one run leaves to check: the action's return value and the console text it produced; the
// tests read the files themselves from the directory.
struct SplitResult {
  bool succeeded;
  std::string console;
};

// Runs the action on `source` in `dir` with the destination list (names in
// `dir`, "+" kept as it is).
SplitResult CustomSplit(const TempDir& dir, const std::vector<std::string>& destinations,
                        uint8_t option = kOverwriteNoWarning, const std::string& signal = "<<",
                        const std::string& typed = "") {
  Settings settings = ActionSettings(dir, kCustomSplit, {"source"}, destinations);
  settings.outputOption = option;
  Assign(settings.signalString, signal);
  Console console = ScriptedConsole(typed);
  bool succeeded = RunCustomSplit(console, ScreenRunRequest(settings));
  return {succeeded, console.output};
}

// The count includes the empty line that a run puts on top of each destination, so a piece holding
// the single line "a" is reported as 2 lines.
std::string Report(const TempDir& dir, int count, const std::string& name,
                   const std::string& word = "written") {
  return " " + std::to_string(count) + " lines " + word + " to " + dir.Path(name) + "\n";
}

// The line after a run that stopped at a destination.
std::string Stopped(const TempDir& dir, int lines) {
  // The count is the total over the destinations already finished, not that of the last one: two
  // finished pieces of one text line each give 4.
  return "\n The run stopped after " + std::to_string(lines) + " lines; the rest of " +
         dir.Path("source") + " was not written\n";
}

TEST(CustomSplit, AfterTenNamedEntriesTheNamesAreDerivedFromTheLast) {
  OnBothIoPaths([&](bool) {
    TempDir dir;
    std::vector<std::string> names;
    for (int i = 1; i <= 10; ++i) names.push_back("N" + std::to_string(i + 10) + ".pgn");
    std::string source = "p1\r\n";
    for (int i = 2; i <= 12; ++i) source += "END\r\np" + std::to_string(i) + "\r\n";
    dir.Write("source", source);
    SplitResult run = CustomSplit(dir, names, kOverwriteNoWarning, "END");
    EXPECT_TRUE(run.succeeded);
    for (int i = 1; i <= 12; ++i)
      EXPECT_EQ(dir.Read("N" + std::to_string(i + 10) + ".pgn"),
                "\r\np" + std::to_string(i) + "\r\n");
    EXPECT_EQ(dir.List().size(), 13u);
  });
}

TEST(CustomSplit, AnExistingDestinationIsAskedAboutAndAppendedTo) {
  OnBothIoPaths([&](bool) {
    TempDir dir;
    dir.Write("source", "a\n<<\nb\n");
    dir.Write("P02.txt", "old\r\n\x1a");
    SplitResult run = CustomSplit(dir, {"P01.txt", "+"}, kAppendWarn, "<<", "\n");
    EXPECT_TRUE(run.succeeded);
    EXPECT_EQ(run.console, "\n" + Report(dir, 2, "P01.txt") + "\n " + dir.Path("P02.txt") +
                               " exists\n Press Enter to append (or type c to cancel) > " +
                               Report(dir, 2, "P02.txt", "appended"));
    EXPECT_EQ(dir.Read("P02.txt"), "old\r\n\r\nb\r\n");
  });
}

TEST(CustomSplit, ACancelledQuestionEndsTheProgramAndKeepsEarlierPieces) {
  OnBothIoPaths([&](bool) {
    TempDir dir;
    dir.Write("source", "a\n<<\nb\n<<\nc\n");
    dir.Write("P02.txt", "old\r\n");
    EXPECT_EXIT(
        {
          SteppingClock clock({12, 0, 0, 0});
          CustomSplit(dir, {"P01.txt", "+"}, kOverwriteWarn, "<<", "c\n");
          _exit(2);
        },
        testing::ExitedWithCode(0), "");
    EXPECT_EQ(dir.Read("P01.txt"), "\r\na\r\n");
    EXPECT_EQ(dir.Read("P02.txt"), "old\r\n");
    EXPECT_FALSE(dir.Exists("P03.txt"));
  });
}

TEST(CustomSplit, FailuresStopTheRunAndAreReported) {
  OnBothIoPaths([&](bool) {
    {
      TempDir dir;
      SplitResult run = CustomSplit(dir, {"P01.txt", "+"});
      EXPECT_FALSE(run.succeeded);
      EXPECT_EQ(run.console, "\n\n Could not open " + dir.Path("source") + "\n");
      EXPECT_TRUE(dir.List().empty());
    }
    {
      // The derived name after T01.txt comes back to T02.txt, which this run wrote.
      TempDir dir;
      dir.Write("source", "one\n<<\ntwo\n<<\nthree\n");
      SplitResult run = CustomSplit(dir, {"T02.txt", "T01.txt", "+"});
      EXPECT_FALSE(run.succeeded);
      const std::string t02 = dir.Path("T02.txt");
      EXPECT_EQ(run.console, "\n" + Report(dir, 2, "T02.txt") + Report(dir, 2, "T01.txt") + "\n " +
                                 t02 + " is not opened: it was written earlier in this run\n" +
                                 "\n Could not open file " + t02 + "\n" + Stopped(dir, 4));
      EXPECT_EQ(dir.Read("T02.txt"), "\r\none\r\n");
    }
    for (bool symbolic : {false, true}) {
      TempDir dir;
      dir.Write("source", "one\n<<\ntwo\n");
      // P01.txt is another name for the source.
      if (symbolic ? !MakeSymbolicLink("source", dir.Path("P01.txt"))
                   : !MakeHardLink(dir.Path("source"), dir.Path("P01.txt")))
        continue;
      SplitResult run = CustomSplit(dir, {"P01.txt", "+"});
      EXPECT_FALSE(run.succeeded);
      const std::string p01 = dir.Path("P01.txt");
      EXPECT_EQ(run.console, "\n\n " + p01 + " is not opened: it is a source of this run\n" +
                                 "\n Could not open file " + p01 + "\n" + Stopped(dir, 0));
      EXPECT_EQ(dir.Read("source"), "one\n<<\ntwo\n");
    }
    {
      TempDir dir;
      dir.Write("source", "one\n<<\ntwo\n");
      SplitResult run;
      {
        FaultyFiles faults;
        faults.Fail(dir.Path("P01.txt"), {.writeAfter = 1});
        run = CustomSplit(dir, {"P01.txt", "+"});
      }
      EXPECT_FALSE(run.succeeded);
      EXPECT_EQ(run.console, "\n\n A write error (" + std::to_string(kDiskFullError) +
                                 ") occurred while writing " + dir.Path("P01.txt") +
                                 "; the file is incomplete\n" + Stopped(dir, 0));
      EXPECT_EQ(dir.Read("P01.txt"), "\r");
      EXPECT_FALSE(dir.Exists("P02.txt"));
    }
  });
}

// The next destination is opened only once the one before is closed, and
// only when every write and the close succeeded: a file that a failed run
// does not reach keeps its bytes, and a failure is reported where it falls,
// a failed open before a read failure that follows it (the run would have
// stopped before that read had each step waited).
TEST(CustomSplit, NothingIsOpenedAfterAFailureAndFailuresAreReportedInTheirOrder) {
  struct Case {
    const char* what;
    FileFault firstFault;    // for P01.txt
    bool secondIsDirectory;  // P02.txt cannot be opened
    long long readAfter;     // the source's reads fail after this many bytes (-1: never)
    std::string console;     // after the empty line the run begins with; %1 and %2 the names
  };
  const std::string full = std::to_string(kDiskFullError);
  const std::string fault = std::to_string(kReadFaultError);
  const Case cases[] = {
      {"P01's close fails",
       {.closeError = kDiskFullError},
       false,
       -1,
       " 2 lines written to %1\n\n A write error (" + full +
           ") occurred while writing %1; the file is incomplete\n"},
      {"P01's second write fails",
       {.writeAfter = 2},
       false,
       -1,
       "\n A write error (" + full + ") occurred while writing %1; the file is incomplete\n"},
      {"P02 cannot be opened, and then the source fails",
       {},
       true,
       9,
       " 2 lines written to %1\n\n Could not open file %2\n"},
      {"the source fails in P02's piece",
       {},
       false,
       9,
       " 2 lines written to %1\n\n A read error (" + fault +
           ") occurred while reading %s; %2 is incomplete\n"},
  };
  for (const Case& c : cases) {
    OnBothIoPaths([&](bool) {
      SCOPED_TRACE(testing::Message() << c.what);
      TempDir dir;
      dir.Write("source", "one\n<<\ntwo\n<<\nthree\n");
      if (c.secondIsDirectory)
        ASSERT_TRUE(MakeDirectory(dir.Path("P02.txt")));
      else
        dir.Write("P02.txt", "keep\r\n");
      dir.Write("P03.txt", "keep\r\n");
      SplitResult run;
      {
        FaultyFiles faults;
        faults.Fail(dir.Path("P01.txt"), c.firstFault);
        faults.Fail(dir.Path("source"), {.readAfter = c.readAfter});
        run = CustomSplit(dir, {"P01.txt", "+"});
      }
      EXPECT_FALSE(run.succeeded);
      std::string expected = "\n" + c.console;
      for (auto [mark, name] : {std::pair{"%1", "P01.txt"}, {"%2", "P02.txt"}, {"%s", "source"}})
        for (size_t at; (at = expected.find(mark)) != std::string::npos;)
          expected.replace(at, 2, dir.Path(name));
      if (c.readAfter < 0 || c.secondIsDirectory)
        expected += Stopped(dir, expected.find(" 2 lines") != std::string::npos ? 2 : 0);
      EXPECT_EQ(run.console, expected);
      if (!c.secondIsDirectory) {
        // Untouched when the run stopped before it, emptied when its piece failed.
        EXPECT_EQ(dir.Read("P02.txt"), c.readAfter < 0 ? "keep\r\n" : "");
      }
      EXPECT_EQ(dir.Read("P03.txt"), "keep\r\n");
    });
  }
}

}  // namespace
