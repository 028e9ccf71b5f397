// Sources that are not text, through the program: a compressed file, an
// archive or UTF-16 or UTF-32 text is refused by its first bytes, each action
// through its own path for a source it cannot read, and so is the text of a
// compressed file that begins so (a kind the build decodes is refused only
// there); the same bytes further on are text like any other. A UTF-8 byte-order mark at the very
// start is not text: it is not copied.
#include <gtest/gtest.h>

#include <vector>

#include "support/harness.h"
#include "support/packing.h"
#include "support/preset.h"

namespace {

using namespace std::string_literals;

// A file's first bytes and what the program calls it.
struct Kind {
  std::string start;
  std::string refusal;   // after the file's name
  bool decoded = false;  // a kind the program reads, when built to decompress
};

const std::string kDecompress = ", not text: decompress it first";
const std::vector<Kind> kKinds = {
    {"\x1F\x8B\x08\x00\x00\x00\x00\x00"s, " is gzip-compressed" + kDecompress, true},
    {"BZh91AY&SY\x00\x01"s, " is bzip2-compressed" + kDecompress, true},
    {"BZh1\x17\x72\x45\x38\x50\x90\x00\x00\x00\x00"s, " is bzip2-compressed" + kDecompress, true},
    {"\xFD"
     "7zXZ\x00\x00\x04"s,
     " is xz-compressed" + kDecompress, true},
    {"\x28\xB5\x2F\xFD\x24\x00"s, " is zstd-compressed" + kDecompress, true},
    {"\x50\x2A\x4D\x18\x04\x00\x00\x00\x00\x00\x00\x00"s, " is zstd-compressed" + kDecompress,
     true},
    {"PK\x03\x04\x14\x00"s, " is a zip archive" + kDecompress},
    {"games.pgn"s + std::string(248, '\0') +
         "ustar\x00"
         "00"s,
     " is a tar archive, not text: unpack it first"},
    {"7z\xBC\xAF\x27\x1C\x00\x04"s, " is a 7z archive" + kDecompress},
    {"\xFF\xFE[\x00"
     "E\x00"s,
     " is UTF-16 text, not UTF-8: save it as UTF-8"},
    {"\xFE\xFF\x00[\x00"
     "E"s,
     " is UTF-16 text, not UTF-8: save it as UTF-8"},
    {"\xFF\xFE\x00\x00[\x00\x00\x00"s, " is UTF-32 text, not UTF-8: save it as UTF-8"},
    {"\x00\x00\xFE\xFF\x00\x00\x00["s, " is UTF-32 text, not UTF-8: save it as UTF-8"},
};

// The files that begin with the kind's bytes and are refused: the bytes
// themselves, unless the build reads the kind, and each kind the build reads
// holding them.
std::vector<std::string> Forms(const Kind& kind, const std::string& bytes) {
  std::vector<std::string> forms;
  if (!kind.decoded || AllPackings().empty()) forms.push_back(bytes);
  for (Packing packing : AllPackings()) forms.push_back(Pack(packing, bytes));
  return forms;
}

// `action` from games.pgn into Part01.txt and further names, preset in
// "Parvex.INI"; the console up to and including " Beginning...".
std::string Preset(const TempDir& dir, ActionKind action) {
  return SaveInDirectory(dir, PartSettings(action, "games.pgn")).start;
}

// Split ends with a terminating error, Custom Split says it where it says
// that its source cannot be opened; neither opens a destination.
TEST(NotText, SplitAndCustomSplitRefuseItBeforeAnyDestination) {
  for (ActionKind action : {kSplit, kCustomSplit}) {
    for (const Kind& kind : kKinds)
      for (const std::string& form : Forms(kind, kind.start + "\r\n<<\r\n1. e4 1-0\r\n")) {
        const std::string what =
            std::to_string(action) + kind.refusal + " " + std::to_string(form.size());
        TempDir dir;
        const std::string start = Preset(dir, action);
        dir.Write("games.pgn", form);
        RunResult run = RunParvex(dir, {}, "\n\n");
        const std::string refusal =
            action == kSplit
                ? "\nTerminating Error: games.pgn" + kind.refusal + "\nPress Enter to Halt..."
                : "\n\n games.pgn" + kind.refusal + "\n\n Done. Press Enter... ";
        EXPECT_EQ(run.output, start + refusal) << what;
        EXPECT_EQ(run.status, 1) << what;
        EXPECT_EQ(dir.List(), (std::vector<std::string>{"Parvex.INI", "games.pgn"})) << what;
      }
  }
}

// The sources before it stay in the destination; the later ones are not read.
TEST(NotText, CombineStopsAtItWithTheSourcesBeforeItInTheDestination) {
  for (const Kind& kind : kKinds)
    for (const std::string& form : Forms(kind, kind.start + "\n")) {
      TempDir dir;
      const std::string start = Preset(dir, kCombine);  // Trial01.txt .. Trial02.txt into Trial.txt
      dir.Write("Trial01.txt", "one\n");
      dir.Write("Trial02.txt", form);
      RunResult run = RunParvex(dir, {}, "\n\n");
      EXPECT_EQ(run.output, start + "\n 2 lines written to Trial.txt\n\n Trial02.txt" +
                                kind.refusal + "\n\n Done. Press Enter... ")
          << kind.refusal;
      EXPECT_EQ(run.status, 1) << kind.refusal;
      EXPECT_EQ(dir.Read("Trial.txt"), "\r\none\r\n") << kind.refusal;
    }
}

// Only the file's start counts: a signature further on, a file shorter than
// one, or one that only begins like one, is text.
TEST(NotText, TheSameBytesElsewhereAreText) {
  const std::vector<std::string> texts = {
      "[Event \"x\"]\r\n" + kKinds[0].start + "\r\n1. e4 1-0\r\n",
      "\x1F\r\n1. e4 1-0\r\n",
      "PK\x03\r\n1. e4 1-0\r\n",
      "BZh9 and more\r\n1. e4 1-0\r\n",
      "\xFF\r\n1. e4 1-0\r\n",
      "[Event \"x\"]\r\n\xEF\xBB\xBF"
      "1. e4 1-0\r\n",  // a mark, but not at the start
  };
  for (const std::string& text : texts) {
    TempDir dir;
    Preset(dir, kSplit);
    dir.Write("games.pgn", text);
    RunResult run = RunParvex(dir, {}, "\n\n");
    EXPECT_NE(run.output.find(" Completed writing 1 games to Part01.txt\n"), std::string::npos)
        << run.output;
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(dir.Read("Part01.txt"), "\r\n" + text + "\r\n") << text;
  }
}

// Split's destination holds the source's text from after the mark: a mark
// is three bytes exactly at the start, so the first of two stays, and a file
// that only begins as a mark is text.
TEST(NotText, SplitDropsAUtf8MarkAtTheSourcesStart) {
  const std::string kMark = "\xEF\xBB\xBF";
  struct Case {
    std::string source;
    int games;
    std::string destination;  // Part01.txt
  };
  const Case cases[] = {
      {kMark + "[Event \"x\"]\r\n1. e4 1-0\r\n", 1, "\r\n[Event \"x\"]\r\n1. e4 1-0\r\n\r\n"},
      {kMark, 0, "\r\n"},
      {kMark + "\r\n", 0, "\r\n"},
      {kMark + "\r\n1. e4 1-0", 1, "\r\n1. e4 1-0\r\n\r\n"},
      {kMark + "\x1A" + kMark + "1. e4 1-0\r\n", 0, "\r\n"},
      {kMark + kMark + "1. e4 1-0\r\n", 1, "\r\n" + kMark + "1. e4 1-0\r\n\r\n"},
      {"\xEF", 1, "\r\n\xEF\r\n\r\n"},
      {"\xEF\xBB", 1, "\r\n\xEF\xBB\r\n\r\n"},
      {"\xEF\xBB\r\n1. e4 1-0\r\n", 1, "\r\n\xEF\xBB\r\n1. e4 1-0\r\n\r\n"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const std::string start = Preset(dir, kSplit);
    dir.Write("games.pgn", c.source);
    RunResult run = RunParvex(dir, {}, "\n\n");
    const std::string games = std::to_string(c.games);
    EXPECT_EQ(run.output, start + " Completed writing " + games + " games to Part01.txt\n\n" +
                              " Total games written: " + games + "\n\n Done. Press Enter... ")
        << c.source;
    EXPECT_EQ(run.status, 0) << c.source;
    EXPECT_EQ(dir.Read("Part01.txt"), c.destination) << c.source;
    EXPECT_FALSE(dir.Exists("Part02.txt")) << c.source;
  }
}

}  // namespace
