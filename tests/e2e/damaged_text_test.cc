// A compressed member too long to hold back until its check (over 32 MiB of
// text) is handed on as it decodes; when its check then fails, every
// destination that holds text of it is named before the read-error line.
#include <gtest/gtest.h>

#include <string>

#include "support/harness.h"
#include "support/packing.h"
#include "support/preset.h"

namespace {

// `count` games from number `first`, each `size` bytes or so.
std::string Games(int first, int count, size_t size) {
  std::string text;
  for (int i = first; i < first + count; ++i)
    text += "[Event \"g" + std::to_string(i) + "\"]\n\n1. e4 {" + std::string(size, 'x') +
            "} e5 1-0\n\n";
  return text;
}

// A gzip member of `text` whose CRC no longer matches it.
std::string DamagedMember(const std::string& text) {
  std::string member = Pack(Packing::kGzip, text);
  member[member.size() - 8] ^= 0x01;
  return member;
}

const std::string kSmall = Games(1, 15000, 60);        // about 1.5 MB
const std::string kLarge = Games(15001, 25000, 1400);  // about 35 MB

struct Outcome {
  std::string output;
  int status = -1;
};

Outcome RunOn(ActionKind action, const std::string& source, TempDir& dir) {
  Settings settings = PartSettings(action, "games.pgn");
  settings.gamesPerFile = 15000;
  Assign(settings.signalString, "<<");
  SaveInDirectory(dir, settings);
  dir.Write(action == kCombine ? "Trial01.txt" : "games.pgn", source);
  if (action == kCombine) dir.Write("Trial02.txt", "last\n");
  RunResult run = RunParvex(dir, {}, "\n\n");
  return {run.output, run.status};
}

TEST(DamagedText, SplitNamesEachDestinationHoldingTextOfTheDamagedMember) {
  TempDir dir;
  Outcome run = RunOn(kSplit, Pack(Packing::kGzip, kSmall) + DamagedMember(kLarge), dir);
  // Part03.txt keeps the whole games before the last text decoded.
  const std::string lines = run.output;
  EXPECT_NE(lines.find(" Completed writing 15000 games to Part01.txt\n"
                       " Completed writing 15000 games to Part02.txt\n"
                       " Completed writing "),
            std::string::npos)
      << lines;
  EXPECT_NE(lines.find(" games to Part03.txt\n\n"
                       " Part02.txt holds damaged text from games.pgn\n"
                       " Part03.txt holds damaged text from games.pgn\n\n"
                       " A read error occurred while reading games.pgn: its compressed data "
                       "is damaged; the games after it were not written\n"),
            std::string::npos)
      << lines;
  EXPECT_EQ(lines.find("Part01.txt holds"), std::string::npos);
  EXPECT_EQ(run.status, 1);
  EXPECT_FALSE(dir.Exists("Part04.txt"));
}

TEST(DamagedText, CombineNamesItsDestination) {
  TempDir dir;
  Outcome run = RunOn(kCombine, Pack(Packing::kGzip, kSmall) + DamagedMember(kLarge), dir);
  EXPECT_NE(run.output.find(" lines written to Trial.txt\n\n"
                            " Trial.txt holds damaged text from Trial01.txt\n\n"
                            " A read error occurred while reading Trial01.txt: its compressed "
                            "data is damaged; Trial.txt is incomplete\n"),
            std::string::npos)
      << run.output;
  EXPECT_EQ(run.status, 1);
}

TEST(DamagedText, CustomSplitNamesTheLastPiecesOnly) {
  TempDir dir;
  // Two pieces of the large member: the second is cut short by the damage.
  std::string large = Games(15001, 12000, 1400) + "<<\n" + Games(40000, 13000, 1400);
  Outcome run =
      RunOn(kCustomSplit, Pack(Packing::kGzip, "1. d4 d5\n<<\n") + DamagedMember(large), dir);
  EXPECT_EQ(run.output.find("Part01.txt holds damaged"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("\n\n Part02.txt holds damaged text from games.pgn\n"
                            " Part03.txt holds damaged text from games.pgn\n\n A read error"),
            std::string::npos)
      << run.output;
  EXPECT_EQ(run.status, 1);
}

// Damage in a member short enough to be held back names no destination:
// none of its text was handed on. Nor does a long member that passed its
// check, when a short one after it is damaged.
TEST(DamagedText, NoneIsNamedWhenNoUncheckedTextWasHandedOn) {
  for (ActionKind action : {kSplit, kCombine, kCustomSplit}) {
    for (const std::string& source : {Pack(Packing::kGzip, kSmall) + DamagedMember(kSmall),
                                      Pack(Packing::kGzip, kLarge) + DamagedMember(kSmall)}) {
      SCOPED_TRACE(action);
      TempDir dir;
      Outcome run = RunOn(action, source, dir);
      EXPECT_EQ(run.output.find("holds damaged text"), std::string::npos) << run.output;
      EXPECT_NE(run.output.find("its compressed data is damaged;"), std::string::npos)
          << run.output;
      EXPECT_EQ(run.status, 1);
    }
  }
}

}  // namespace
