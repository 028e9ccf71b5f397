// A source's first bytes decide whether it is text however few of them each
// read brings, as some file systems give a file a byte a call: every action
// refuses a compressed file and passes over a UTF-8 byte-order mark that its
// reads bring in pieces, and so does its decoder when the source is
// compressed.
#include <gtest/gtest.h>

#include "driver/program.h"
#include "settings/settings.h"
#include "support/faulty_files.h"
#include "support/harness.h"
#include "support/packing.h"

namespace {

using namespace std::string_literals;

// `action` from `source` into Out.txt, which is overwritten without a question.
Settings SourceSettings(const TempDir& dir, uint8_t action) {
  return ActionSettings(dir, action, {"source"}, {"Out.txt"});
}

// The action of `settings`, its source read `piece` bytes a call.
bool RunInProcess(Console& console, const Settings& settings, const TempDir& dir, size_t piece) {
  FaultyFiles faults;
  faults.Fail(dir.Path("source"), {.readPiece = piece});
  return RunChosenAction(console, settings);
}

TEST(SourceStartDeathTest, ReadInPiecesASourceThatIsNotTextIsRefusedByEveryAction) {
  struct Kind {
    std::string start;
    std::string refusal;   // after the source's name
    bool decoded = false;  // read, when the build decompresses: then refused inside an xz file
  };
  const Kind kinds[] = {
      {"\x1F\x8B\x08\x00\x00\x00\x00\x00\x00\x03"s,
       " is gzip-compressed, not text: decompress it first", true},
      {"BZh91AY&SY\x00\x01"s, " is bzip2-compressed, not text: decompress it first", true},
      {"\xFF\xFE\x00\x00[\x00\x00\x00"s, " is UTF-32 text, not UTF-8: save it as UTF-8"},
  };
  for (const Kind& kind : kinds) {
    for (size_t piece : {1, 3}) {
      SCOPED_TRACE(testing::Message() << kind.refusal << ", " << piece << " bytes a read");
      TempDir dir;
      const std::string text = kind.start + "\r\n1. e4 1-0\r\n";
      dir.Write("source", kind.decoded && !AllPackings().empty() ? Pack(Packing::kXz, text) : text);
      const std::string refusal = dir.Path("source") + kind.refusal;
      EXPECT_EXIT(
          {
            Console console = ScriptedConsole("");
            console.out = StandardErrorHandle();  // a death test sees standard error
            RunInProcess(console, SourceSettings(dir, kSplit), dir, piece);
          },
          testing::ExitedWithCode(1), LiteralPattern("Terminating Error: " + refusal + "\n"));
      EXPECT_FALSE(dir.Exists("Out.txt"));
      for (uint8_t action : {kCustomSplit, kCombine}) {  // Combine makes Out.txt
        Console console = ScriptedConsole("");
        EXPECT_FALSE(RunInProcess(console, SourceSettings(dir, action), dir, piece));
        EXPECT_EQ(console.output, "\n\n " + refusal + "\n") << int(action);
        // Combine has emptied its destination before it opens a source.
        if (action == kCombine) {
          EXPECT_EQ(dir.Read("Out.txt"), "");
        } else {
          EXPECT_FALSE(dir.Exists("Out.txt"));
        }
      }
    }
  }
}

TEST(SourceStart, ReadInPiecesAMarkAtTheStartIsNotCopiedByAnyAction) {
  const std::string text = "[Event \"x\"]\r\n1. e4 1-0\r\n";
  for (size_t piece : {1, 2}) {
    for (uint8_t action : {kSplit, kCombine, kCustomSplit}) {
      SCOPED_TRACE(testing::Message()
                   << "action " << int(action) << ", " << piece << " bytes a read");
      TempDir dir;
      dir.Write("source", "\xEF\xBB\xBF" + text);
      Console console = ScriptedConsole("");
      EXPECT_TRUE(RunInProcess(console, SourceSettings(dir, action), dir, piece));
      // Split ends each game with an empty line.
      EXPECT_EQ(dir.Read("Out.txt"), "\r\n" + text + (action == kSplit ? "\r\n" : ""));
    }
  }
}

}  // namespace
