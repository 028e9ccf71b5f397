// Custom Split through the program, its settings preset in "Parvex.INI": how
// the signal lines decide the destinations and their layout, to the byte.
#include "actions/custom_split/custom_split.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "screen/show_settings.h"
#include "settings/settings.h"
#include "settings/settings_file.h"
#include "support/faulty_files.h"
#include "support/harness.h"
#include "support/preset.h"

namespace {

// The real program, its settings preset in "Parvex.INI": Custom Split of
// book.txt into Part01.txt and further names, overwriting without a question.
Preset PresetCustomSplit(const TempDir& dir) {
  // Saving comes before the run, because the program takes its settings from the directory it
  // starts in. The returned preset's start is the console text that the tests expect ahead of the
  // lines about pieces.
  return SaveInDirectory(dir, PartSettings(kCustomSplit, "book.txt"));
}

// Each row gives a source, the exact bytes of every piece and the reported counts. The rows fix
// these rules: a run of empty lines shrinks to one, and those at the start or end of a piece are
// dropped; a line holding only blanks and tabs is text and stays; blanks or tabs after "<<" still
// leave a signal, while a blank before it or words after it make it text. A signal with nothing
// after it, or only a 0x1A byte, starts no piece, but one followed by empty lines starts an empty
// piece.
TEST(CustomSplitProgram, TheSignalLinesDecideTheDestinations) {
  struct Case {
    std::string source;
    std::vector<std::string> pieces;  // Part01.txt, Part02.txt, ... in order
    // Lines as the program reports them, including the empty line written ahead of a piece's text:
    // "a" alone counts 2. A piece without text gets no such line, so it counts 0 and its file is
    // empty.
    std::vector<int> counts;
  };
  const std::vector<Case> cases = {
      {"a\r\n\r\n\r\nb\r\n\r\n", {"\r\na\r\n\r\nb\r\n"}, {4}},
      {"", {""}, {0}},
      {"<<\r\nx\r\n", {"", "\r\nx\r\n"}, {0, 2}},
      {"a\n<<\n<<\nb\n", {"\r\na\r\n", "", "\r\nb\r\n"}, {2, 0, 2}},
      {"a\r\n<<\r\n", {"\r\na\r\n"}, {2}},
      {"a\r\n<<", {"\r\na\r\n"}, {2}},
      {"a\r\n<<\r\n\x1a", {"\r\na\r\n"}, {2}},
      {"a\r\n<<\r\n\r\n\n", {"\r\na\r\n", ""}, {2, 0}},
      {"\n\nx\n\n\n<<\t \ny\n \t\n", {"\r\nx\r\n", "\r\ny\r\n \t\r\n"}, {2, 3}},
      {"a\r\n <<\r\n<<  b   c  \r\n", {"\r\na\r\n <<\r\n<< b c\r\n"}, {4}},
      // A UTF-8 byte-order mark at the start is not copied, and is no part of the first line.
      {"\xEF\xBB\xBF<<\r\nx\r\n", {"", "\r\nx\r\n"}, {0, 2}},
      {"\xEF\xBB\xBF", {""}, {0}},
      {"\xEF\xBB\xBF\r\na\r\n", {"\r\na\r\n"}, {2}},
      {"a\r\n\xEF\xBB\xBF<<\r\nb\r\n", {"\r\na\r\n\xEF\xBB\xBF<<\r\nb\r\n"}, {4}},
      {"\xEF\xBB", {"\r\n\xEF\xBB\r\n"}, {2}},
  };
  for (const Case& c : cases) {
    // A new directory for each row keeps one row's pieces out of the next row's listing.
    TempDir dir;
    Preset preset = PresetCustomSplit(dir);
    dir.Write("book.txt", c.source);
    RunResult run = RunParvex(dir, {}, "\n\n");
    // One line end comes before the first report only; later reports follow each other directly.
    std::string report = "\n";
    std::vector<std::string> names = {"Parvex.INI", "book.txt"};
    for (size_t i = 0; i < c.pieces.size(); ++i) {
      // The single "0" fits up to nine pieces; the longest row has three.
      std::string name = "Part0" + std::to_string(i + 1) + ".txt";
      names.push_back(name);
      report += " " + std::to_string(c.counts[i]) + " lines written to " + name + "\n";
      EXPECT_EQ(dir.Read(name), c.pieces[i]) << c.source << " piece " << i + 1;
    }
    std::sort(names.begin(), names.end());
    // Comparing the whole listing also catches a piece too many, such as a Part02.txt after a
    // closing signal.
    EXPECT_EQ(dir.List(), names) << c.source;
    EXPECT_EQ(run.output, preset.start + report + "\n Done. Press Enter... ") << c.source;
    EXPECT_EQ(run.status, 0);
  }
}

TEST(CustomSplitProgram, APieceOfMoreThanTheTableIsReportedOncePerFlush) {
  TempDir dir;
  Preset preset = PresetCustomSplit(dir);
  const std::string longLine(100000, 'w');
  // The long line has no line end in the source, yet its piece must end with one.
  dir.Write("book.txt", NumberedLines(20000, "\r\n") + "<<\r\n" + longLine);
  RunResult run = RunParvex(dir, {}, "\n\n");
  // The two reports for Part01.txt add up to 20001: the 20000 numbered lines and the empty line
  // ahead of them.
  EXPECT_EQ(run.output,
            preset.start +
                "\n 16000 lines written to Part01.txt\n 4001 lines written to Part01.txt\n"
                " 2 lines written to Part02.txt\n\n Done. Press Enter... ");
  EXPECT_EQ(run.status, 0);
  // The second flush must continue the file, not replace it, and the empty line appears only once,
  // at the top.
  EXPECT_EQ(dir.Read("Part01.txt"), "\r\n" + NumberedLines(20000, "\r\n"));
  EXPECT_EQ(dir.Read("Part02.txt"), "\r\n" + longLine + "\r\n");
}

TEST(CustomSplitProgram, CutsTheBookAtItsSignalLines) {
  TempDir dir;
  Preset preset = PresetCustomSplit(dir);
  dir.Write("book.txt", "Intro\r\n<<\r\nChapter  1\n\n\n\tend\n<< \n\n\n");
  RunResult run = RunParvex(dir, {}, "\n\n");
  // Part02.txt counts 4: the leading empty line, the chapter line, one empty line left of two, and
  // the tabbed line.
  EXPECT_EQ(run.output, preset.start +
                            "\n 2 lines written to Part01.txt\n 4 lines written to Part02.txt\n"
                            " 0 lines written to Part03.txt\n\n Done. Press Enter... ");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(dir.Read("Part01.txt"), "\r\nIntro\r\n");
  EXPECT_EQ(dir.Read("Part02.txt"), "\r\nChapter  1\r\n\r\n\tend\r\n");
  EXPECT_EQ(dir.Read("Part03.txt"), "");
  EXPECT_EQ(dir.List(), (std::vector<std::string>{"Part01.txt", "Part02.txt", "Part03.txt",
                                                  "Parvex.INI", "book.txt"}));
}

TEST(CustomSplitProgram, AMissingSourceEndsWithStatusOne) {
  TempDir dir;
  Preset preset = PresetCustomSplit(dir);
  RunResult run = RunParvex(dir, {}, "\n\n");
  EXPECT_EQ(run.output, preset.start + "\n\n Could not open book.txt\n\n Done. Press Enter... ");
  EXPECT_EQ(run.status, 1);
  // No destination may be created when the source can't be opened.
  EXPECT_EQ(dir.List(), std::vector<std::string>{"Parvex.INI"});
}

// A piece named by another spelling of a piece written before it in this run
// (here the second, handed to its file while the third is read) is refused,
// and the file keeps the piece it got.
TEST(CustomSplitProgram, AnotherSpellingOfAnEarlierPieceIsRefused) {
  // Both ways of running must give the same console text and files.
  for (bool oneProcessor : {false, true}) {
    SCOPED_TRACE(oneProcessor ? "on one processor" : "with threads");
    TempDir dir;
    Settings settings = PartSettings(kCustomSplit, "book.txt");
    Assign(settings.splitDestinations[0], "a.txt");
    Assign(settings.splitDestinations[1], "b.txt");
    Assign(settings.splitDestinations[2], "./b.txt");
    Preset preset = SaveInDirectory(dir, settings);
    dir.Write("book.txt", "one\r\n<<\r\ntwo\r\n<<\r\nthree\r\n");
    RunOptions options;
    options.oneProcessor = oneProcessor;
    RunResult run = RunParvex(dir, {}, "\n\n", options);
    const std::string dotB = "./b.txt";
    // The refusal repeats the name as spelled in the settings. The 4 lines are the two finished
    // pieces at 2 each; nothing of the third is counted.
    EXPECT_EQ(run.output, preset.start +
                              "\n 2 lines written to a.txt\n 2 lines written to b.txt\n\n " + dotB +
                              " is not opened: it was written earlier in this run\n" +
                              "\n Could not open file " + dotB + "\n" +
                              "\n The run stopped after 4 lines; the rest of book.txt was not "
                              "written\n\n Done. Press Enter... ");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(dir.Read("a.txt"), "\r\none\r\n");
    // The settings overwrite without a question, so opening the second spelling would have
    // replaced "two" with "three".
    EXPECT_EQ(dir.Read("b.txt"), "\r\ntwo\r\n");
  }
}

}  // namespace
