// Combine: the real program on its default settings (Trial01.txt and
// Trial02.txt into Trial.txt), and the action run directly on other settings.
#include "actions/combine/combine.h"

#include <gtest/gtest.h>

#include <vector>

#include "e2e/harness.h"
#include "settings/settings.h"
#include "unit/faulty_files.h"

namespace {

const std::string kB(16, ' ');

// Everything the program writes up to and including " Beginning..." when the
// default settings are accepted at once.
std::string StartOfDefaultRun() {
  return BannerText() + "\n" + kB + "Action         1 : Combine\n" + kB +
         "Destination    2 : Trial.txt\n" + kB + "Output option  3 : Overwrite (warn)\n\n" + kB +
         "Source file    4 : Trial01.txt\n" + kB + "Source file    5 : Trial02.txt\n" + kB +
         "Source file    6 : \n" + kItemPrompt + "\n Beginning...\n";
}

const char* kDone = "\n Done. Press Enter... ";

std::string Numbered(int count, const std::string& end) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += "line " + std::to_string(i) + end;
  return text;
}

TEST(CombineProgram, JoinsCrLfAndLineFeedSourcesWithOneEmptyLineBetween) {
  TempDir dir;
  dir.Write("Trial01.txt", "[Event \"A\"]\r\n  indented\t \r\n\r\n1. e4 *\r\n\r\n\r\n\r\n");
  dir.Write("Trial02.txt", "\n\n\t \nsecond\n\n\nlast");
  RunResult run = RunParvex(dir, {}, "\n\n");
  EXPECT_EQ(run.output, StartOfDefaultRun() +
                            "\n 5 lines written to Trial.txt\n 5 lines written to Trial.txt\n" +
                            kDone);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(dir.Read("Trial.txt"),
            "\r\n[Event \"A\"]\r\n  indented\t \r\n\r\n1. e4 *\r\n"
            "\r\n\t \r\nsecond\r\n\r\nlast\r\n");
}

TEST(CombineProgram, CountsEachFlushAndKeepsALongLineWhole) {
  TempDir dir;
  const std::string longLine(100000, 'q');
  dir.Write("Trial01.txt", Numbered(20000, "\n"));
  dir.Write("Trial02.txt", "\r\n" + longLine + "\r\n");
  RunResult run = RunParvex(dir, {}, "\n\n");
  EXPECT_EQ(run.output, StartOfDefaultRun() + "\n 16000 lines written to Trial.txt\n" +
                            " 4001 lines written to Trial.txt\n 2 lines written to Trial.txt\n" +
                            kDone);
  EXPECT_EQ(dir.Read("Trial.txt"), "\r\n" + Numbered(20000, "\r\n") + "\r\n" + longLine + "\r\n");
}

TEST(CombineProgram, AnExistingDestinationIsOverwrittenOnEnterOrKeptOnCancel) {
  TempDir dir;
  dir.Write("Trial01.txt", "one\n");
  dir.Write("Trial02.txt", "");
  const std::string question =
      "\n\n Trial.txt exists\n Press Enter to overwrite (or type c to cancel) > ";

  dir.Write("Trial.txt", "old\r\n");
  RunResult cancelled = RunParvex(dir, {}, "\nc\n");
  EXPECT_EQ(cancelled.output, StartOfDefaultRun() + question + "\n Run cancelled\n");
  EXPECT_EQ(cancelled.status, 0);
  EXPECT_EQ(dir.Read("Trial.txt"), "old\r\n");

  RunResult overwritten = RunParvex(dir, {}, "\n\n\n");
  EXPECT_EQ(overwritten.output,
            StartOfDefaultRun() + question +
                " 2 lines written to Trial.txt\n 0 lines written to Trial.txt\n" + kDone);
  EXPECT_EQ(overwritten.status, 0);
  EXPECT_EQ(dir.Read("Trial.txt"), "\r\none\r\n");
}

TEST(CombineProgram, AMissingSourceStopsTheRunWithStatusOne) {
  TempDir dir;
  dir.Write("Trial01.txt", "one\r\n");
  RunResult second = RunParvex(dir, {}, "\n\n");
  EXPECT_EQ(second.output, StartOfDefaultRun() +
                               "\n 2 lines written to Trial.txt\n\n Could not open Trial02.txt\n" +
                               kDone);
  EXPECT_EQ(second.status, 1);
  EXPECT_EQ(dir.Read("Trial.txt"), "\r\none\r\n");

  // The destination was emptied before the first source turned out to be missing.
  ASSERT_TRUE(RenameEntry(dir.Path("Trial01.txt"), dir.Path("Trial02.txt")));
  RunResult first = RunParvex(dir, {}, "\n\n\n");
  EXPECT_EQ(first.output, StartOfDefaultRun() +
                              "\n\n Trial.txt exists\n Press Enter to overwrite (or type c to "
                              "cancel) > \n Could not open Trial01.txt\n" +
                              kDone);
  EXPECT_EQ(first.status, 1);
  EXPECT_EQ(dir.Read("Trial.txt"), "");
}

TEST(CombineProgram, AFailedWriteIsReportedAndEndsWithStatusOne) {
  TempDir dir;
  dir.Write("Trial01.txt", "one\r\n");
  dir.Write("Trial02.txt", "two\r\n");
  if (kWindows) GTEST_SKIP() << "no file size limit for a program on Windows (tested in-process)";
  // Every file the program writes stops growing at 5 bytes.
  RunResult run = RunParvex(dir, {}, "\n\n", {.fileSizeLimit = 5});
  EXPECT_EQ(
      run.output,
      StartOfDefaultRun() +
          "\n\n A write error (27) occurred while writing Trial.txt; the file is incomplete\n" +
          kDone);
  EXPECT_EQ(run.status, 1);
}

// The action run directly, for settings the default screen does not give.
struct Combined {
  bool succeeded;
  std::string console;
};

// Sources are names in `dir`, or absolute paths.
Combined Combine(const TempDir& dir, const std::string& destination,
                 const std::vector<std::string>& sources, uint8_t option,
                 const std::string& typed = "") {
  Settings settings;
  SetDefaultSettings(settings);
  settings.outputOption = option;
  Assign(settings.combineDestination, dir.Path(destination));
  auto path = [&dir](const std::string& name) { return name[0] == '/' ? name : dir.Path(name); };
  for (int i = 0; i < 10; ++i)
    Assign(settings.combineSources[i],
           i < static_cast<int>(sources.size()) ? path(sources[i]) : std::string());
  CompactSettings(settings);
  Console console = ScriptedConsole(typed);
  bool succeeded = RunCombine(console, settings);
  return {succeeded, console.output};
}

TEST(CombineAction, AppendsTenSourcesAfterTheOldTextCutAtTheEndMark) {
  TempDir dir;
  dir.Write("Out.txt", "old\r\n\x1a\x1a");
  std::vector<std::string> sources;
  std::string expected = "old\r\n", report = "\n";
  for (int i = 1; i <= 10; ++i) {
    std::string name = "S" + std::to_string(i);
    sources.push_back(name);
    // Every third source holds nothing but empty lines (or nothing at all).
    bool blank = i % 3 == 0;
    dir.Write(name, blank ? std::string(i == 3 ? "" : "\r\n\n\r") : "t" + std::to_string(i) + "\n");
    if (!blank) expected += "\r\nt" + std::to_string(i) + "\r\n";
    report +=
        " " + std::string(blank ? "0" : "2") + " lines appended to " + dir.Path("Out.txt") + "\n";
  }
  Combined run = Combine(dir, "Out.txt", sources, kAppendNoWarning);
  EXPECT_TRUE(run.succeeded);
  EXPECT_EQ(run.console, report);
  EXPECT_EQ(dir.Read("Out.txt"), expected);
}

TEST(CombineAction, WithoutSourcesTheDestinationIsOnlyEmptied) {
  TempDir dir;
  dir.Write("Out.txt", "old\r\n");
  Combined run = Combine(dir, "Out.txt", {}, kOverwriteNoWarning);
  EXPECT_TRUE(run.succeeded);
  EXPECT_EQ(run.console, "\n");
  EXPECT_EQ(dir.Read("Out.txt"), "");
}

TEST(CombineAction, ADestinationThatIsASourceIsNotOpened) {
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
}

TEST(CombineAction, ASourceThatCannotBeReadToItsEndIsReported) {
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
}

TEST(CombineAction, ASourceThatIsTheNewDestinationIsNotRead) {
  // The destination does not exist when it is opened, so only the source's
  // own identity, taken when it is opened, shows that it is the destination.
  TempDir dir;
  dir.Write("A", Numbered(17000, "\r\n"));
  Combined run = Combine(dir, "Out.txt", {"A", "Out.txt"}, kAppendWarn);
  EXPECT_FALSE(run.succeeded);
  const std::string out = dir.Path("Out.txt");
  EXPECT_EQ(run.console, "\n 16000 lines written to " + out + "\n 1001 lines written to " + out +
                             "\n\n " + out + " is not read: it is the destination of this run\n" +
                             "\n Could not open " + out + "\n");
  EXPECT_EQ(dir.Read("Out.txt"), "\r\n" + Numbered(17000, "\r\n"));
}

}  // namespace
