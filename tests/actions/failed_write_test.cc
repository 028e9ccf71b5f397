// The first failed write stops every action at once: the source is read no
// further than the writer's next hand-on past the failure, not on to the end
// of the batch of games or the table of lines that the failure fell in.
#include <gtest/gtest.h>

#include "driver/program.h"
#include "settings/settings.h"
#include "support/faulty_files.h"
#include "support/harness.h"

namespace {

// Games of about 1000 bytes: a batch of 16000 of them is some 16 MiB.
std::string LongGames(int count) {
  std::string moves;
  for (int k = 1; moves.size() < 320; ++k) moves += std::to_string(k) + ".e4 e5 ";
  std::string source;
  for (int i = 1; i <= count; ++i)
    source += "[Event \"g" + std::to_string(i) + "\"]\r\n\r\n" + moves + "\r\n" + moves + "\r\n" +
              moves + "1-0\r\n\r\n";
  return source;
}

TEST(FailedWrite, StopsEveryActionAtOnce) {
  struct Case {
    uint8_t action;
    std::string source;  // one batch, one table or one line of it holds some 16 MiB
  };
  const std::string longLine(16 << 20, 'l');
  const Case cases[] = {
      {kSplit, LongGames(16000)},
      {kCombine, NumberedLines(16000, std::string(1000, 'c') + "\r\n")},
      {kCustomSplit, NumberedLines(16000, std::string(1000, 'p') + "\r\n")},
      // One line of 16 MiB is not read on either.
      {kSplit, "[Event \"long\"]\r\n" + longLine + " 1-0\r\n"},
      {kCombine, longLine + "\r\n"},
      {kCustomSplit, longLine + "\r\n"},
      {kCustomSplit, "<" + longLine + "\r\n"},  // begins as the signal may
  };
  OnBothIoPaths([&](bool oneProcessor) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "action " << int(c.action));
      TempDir dir;
      dir.Write("source", c.source);
      Settings settings = ActionSettings(dir, c.action, {"source"}, {"Out.txt"});
      settings.gamesPerFile = 16000;
      Console console = ScriptedConsole("");
      int sourceReads = 0;
      bool succeeded;
      {
        FaultyFiles faults;
        faults.Fail(dir.Path("Out.txt"), {.writeAfter = 0});
        faults.FailNthCall([&](const std::string& path) { return path == dir.Path("source"); },
                           RawCall::kRead, 0, 0);
        succeeded = RunChosenAction(console, settings);
        sourceReads = faults.CallsCounted();
      }
      EXPECT_FALSE(succeeded);
      EXPECT_NE(console.output.find(" A write error (" + std::to_string(kDiskFullError) +
                                    ") occurred while writing " + dir.Path("Out.txt") +
                                    "; the file is incomplete\n"),
                std::string::npos)
          << console.output;
      // A mebibyte is read and written at a time. In place the first write
      // fails as the second mebibyte is read. The writing thread may not have
      // made the first write before the writer has handed on all four of its
      // buffers, but then the writer waits for it: the run stops at the
      // fourth hand-on, when at most five mebibytes were read, and one ahead.
      // So the bound with threads follows the writer's count of write buffers
      // (kWriteBuffers, 4, kept in the writer's source): change it with that.
      // One read more comes first: the look at the source's first bytes
      // that tells whether it is compressed.
      constexpr int kWriteBuffers = 4;
      EXPECT_LE(sourceReads, 1 + (oneProcessor ? 3 : kWriteBuffers + 3));
      EXPECT_EQ(dir.Read("Out.txt"), "");
    }
  });
}

// After a failed read the lines or the game it cut short are taken back;
// here they were already in the file, and cutting the file fails: the
// destination is then named as incomplete, never taken to be whole.
TEST(FailedWrite, ATakeBackThatFailsIsReported) {
  std::string longLine;
  while (longLine.size() < (3 << 20)) longLine += "1.e4 e5 2.Nf3 Nc6 ";
  const std::string cases[] = {"[Event \"long\"]\r\n\r\n" + longLine + "1-0\r\n",
                               NumberedLines(15000, std::string(200, 'x') + "\r\n")};
  OnBothIoPaths([&](bool) {
    for (uint8_t action : {kSplit, kCombine, kCustomSplit}) {
      SCOPED_TRACE(testing::Message() << "action " << int(action));
      TempDir dir;
      dir.Write("source", cases[action == kSplit ? 0 : 1]);
      const Settings settings = ActionSettings(dir, action, {"source"}, {"Out.txt"});
      Console console = ScriptedConsole("");
      bool succeeded;
      {
        FaultyFiles faults;
        faults.Fail(dir.Path("source"), {.readAfter = (5 << 20) / 2});
        faults.FailNthCall([&](const std::string& path) { return path == dir.Path("Out.txt"); },
                           RawCall::kTruncate, 1, kReadFaultError);
        succeeded = RunChosenAction(console, settings);
        EXPECT_GE(faults.CallsCounted(), 1) << "the take-back is the first cut of the file";
      }
      EXPECT_FALSE(succeeded);
      EXPECT_NE(console.output.find(" A write error (" + std::to_string(kReadFaultError) +
                                    ") occurred while writing " + dir.Path("Out.txt") +
                                    "; the file is incomplete\n"),
                std::string::npos)
          << console.output;
      EXPECT_EQ(console.output.find("Completed"), std::string::npos) << console.output;
    }
  });
}

}  // namespace
