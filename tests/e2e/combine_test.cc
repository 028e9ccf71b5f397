// Combine: the real program on its default settings (Trial01.txt and
// Trial02.txt into Trial.txt).
#include "actions/combine/combine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "settings/settings.h"
#include "support/faulty_files.h"
#include "support/harness.h"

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

// A UTF-8 byte-order mark at the very start of each source is not copied;
// one further on, or a file that only begins as one, is text.
TEST(CombineProgram, AMarkAtTheStartOfEachSourceIsNotCopied) {
  const std::string kMark = "\xEF\xBB\xBF";
  struct Case {
    std::string first, second;  // Trial01.txt, Trial02.txt
    int firstLines, secondLines;
    std::string destination;
  };
  const Case cases[] = {
      {kMark + "one\r\n", kMark + "two\r\n", 2, 2, "\r\none\r\n\r\ntwo\r\n"},
      {"one\r\n", kMark + "\r\n\r\ntwo", 2, 2, "\r\none\r\n\r\ntwo\r\n"},
      {"one\r\n", kMark, 2, 0, "\r\none\r\n"},
      {"one\r\n" + kMark + "two\r\n", "\xEF", 3, 2, "\r\none\r\n" + kMark + "two\r\n\r\n\xEF\r\n"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    dir.Write("Trial01.txt", c.first);
    dir.Write("Trial02.txt", c.second);
    RunResult run = RunParvex(dir, {}, "\n\n");
    EXPECT_EQ(run.output, StartOfDefaultRun() + "\n " + std::to_string(c.firstLines) +
                              " lines written to Trial.txt\n " + std::to_string(c.secondLines) +
                              " lines written to Trial.txt\n" + kDone)
        << c.second;
    EXPECT_EQ(run.status, 0) << c.second;
    EXPECT_EQ(dir.Read("Trial.txt"), c.destination) << c.second;
  }
}

TEST(CombineProgram, CountsEachFlushAndKeepsALongLineWhole) {
  TempDir dir;
  const std::string longLine(100000, 'q');
  dir.Write("Trial01.txt", NumberedLines(20000, "\n"));
  dir.Write("Trial02.txt", "\r\n" + longLine + "\r\n");
  RunResult run = RunParvex(dir, {}, "\n\n");
  EXPECT_EQ(run.output, StartOfDefaultRun() + "\n 16000 lines written to Trial.txt\n" +
                            " 4001 lines written to Trial.txt\n 2 lines written to Trial.txt\n" +
                            kDone);
  EXPECT_EQ(dir.Read("Trial.txt"),
            "\r\n" + NumberedLines(20000, "\r\n") + "\r\n" + longLine + "\r\n");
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

// Combine opens its destination before its first source, so the source's
// buffer, which a run cannot do without, is had first: a run that ends for
// want of memory leaves the destination as it was, or makes none. Not under
// the sanitizers, whose own reservations no such limit leaves room for.
#if !defined(_WIN32) && !defined(PARVEX_SANITIZED) && !defined(__SANITIZE_ADDRESS__) && \
    !defined(__SANITIZE_THREAD__)
TEST(CombineProgram, ARunOutOfMemoryLeavesTheDestinationAsItWas) {
  TempDir dir;
  dir.Write("Trial01.txt", NumberedLines(200000, "\n"));  // about 2 MiB
  dir.Write("Trial02.txt", "last\r\n");
  const std::string joined = "\r\n" + NumberedLines(200000, "\r\n") + "\r\nlast\r\n";
  for (bool existing : {true, false}) {
    int completedFrom = 0;
    for (size_t mib = 4; mib <= 40; ++mib) {
      SCOPED_TRACE(testing::Message() << (existing ? "existing" : "new") << ", " << mib << " MiB");
      if (existing)
        dir.Write("Trial.txt", "old\r\n");
      else
        std::filesystem::remove(dir.Path("Trial.txt"));
      RunResult run = RunParvex(dir, {}, "3 1\n\n\n", {.addressSpaceMiB = mib});
      if (run.status == 0) {
        if (completedFrom == 0) completedFrom = static_cast<int>(mib);
        EXPECT_TRUE(run.output.ends_with(" 2 lines written to Trial.txt\n" + std::string(kDone)))
            << run.output;
        EXPECT_EQ(dir.Read("Trial.txt"), joined);
        continue;
      }
      EXPECT_EQ(completedFrom, 0) << "failed after a run in " << completedFrom << " MiB completed";
      // Not even the program fits (the loader's 127, or the C++ runtime's abort
      // when it finds no room for its first exception, with the compression
      // libraries loaded), or it ends for want of memory.
      if (run.status != 127 && !RuntimeFoundNoRoom(run)) {
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.output.find(" Not enough memory: the program ends here"), std::string::npos)
            << run.output;
      }
      if (existing)
        EXPECT_EQ(dir.Read("Trial.txt"), "old\r\n");
      else
        EXPECT_FALSE(dir.Exists("Trial.txt"));
    }
    EXPECT_NE(completedFrom, 0);
  }
}
#endif

}  // namespace
