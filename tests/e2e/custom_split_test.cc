// Custom Split: how the signal lines decide the destinations and their layout
// to the byte (through the program, its settings preset in "Parvex.INI"), and
// the names, questions and failures (on settings given directly).
#include "actions/custom_split/custom_split.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "e2e/harness.h"
#include "screen/show_settings.h"
#include "settings/settings.h"
#include "settings/settings_file.h"
#include "unit/faulty_files.h"

namespace {

struct SplitResult {
  bool succeeded;
  std::string console;
};

// Runs the action on `source` in `dir` with the destination list (names in
// `dir`, "+" kept as it is).
SplitResult CustomSplit(const TempDir& dir, const std::vector<std::string>& destinations,
                        uint8_t option = kOverwriteNoWarning, const std::string& signal = "<<",
                        const std::string& typed = "") {
  Settings settings;
  SetDefaultSettings(settings);
  settings.action = kCustomSplit;
  settings.outputOption = option;
  Assign(settings.signalString, signal);
  Assign(settings.splitSource, dir.Path("source"));
  for (int i = 0; i < 10; ++i) {
    std::string entry = i < static_cast<int>(destinations.size()) ? destinations[i] : "";
    Assign(settings.splitDestinations[i], entry.empty() || entry == "+" ? entry : dir.Path(entry));
  }
  CompactSettings(settings);
  Console console = ScriptedConsole(typed);
  bool succeeded = RunCustomSplit(console, settings);
  return {succeeded, console.output};
}

std::string Report(const TempDir& dir, int count, const std::string& name,
                   const std::string& word = "written") {
  return " " + std::to_string(count) + " lines " + word + " to " + dir.Path(name) + "\n";
}

// The line after a run that stopped at a destination.
std::string Stopped(const TempDir& dir, int lines) {
  return "\n The run stopped after " + std::to_string(lines) + " lines; the rest of " +
         dir.Path("source") + " was not written\n";
}

std::string Numbered(int count, const std::string& end) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += "line " + std::to_string(i) + end;
  return text;
}

// The real program, its settings preset in "Parvex.INI": Custom Split of
// book.txt into Part01.txt and further names, overwriting without a question.
struct Preset {
  Settings settings;
  std::string start;  // the console up to and including " Beginning..."
};

Preset PresetCustomSplit(const TempDir& dir) {
  Preset preset;
  Settings& s = preset.settings;
  SetDefaultSettings(s);
  s.action = kCustomSplit;
  s.outputOption = kOverwriteNoWarning;
  Assign(s.splitSource, "book.txt");
  Assign(s.splitDestinations[0], "Part01.txt");
  Assign(s.splitDestinations[1], "+");
  for (int i = 2; i < 10; ++i) Assign(s.splitDestinations[i], "");
  SaveSettings(dir.Path("Parvex.INI"), s);
  Console screen = ScriptedConsole("");
  ShowSettings(screen, s);
  preset.start = BannerText() + screen.output + kItemPrompt + "\n Beginning...\n";
  return preset;
}

TEST(CustomSplitProgram, TheSignalLinesDecideTheDestinations) {
  struct Case {
    std::string source;
    std::vector<std::string> pieces;  // Part01.txt, Part02.txt, ... in order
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
  };
  for (const Case& c : cases) {
    TempDir dir;
    Preset preset = PresetCustomSplit(dir);
    dir.Write("book.txt", c.source);
    RunResult run = RunParvex(dir, {}, "\n\n");
    std::string report = "\n";
    std::vector<std::string> names = {"Parvex.INI", "book.txt"};
    for (size_t i = 0; i < c.pieces.size(); ++i) {
      std::string name = "Part0" + std::to_string(i + 1) + ".txt";
      names.push_back(name);
      report += " " + std::to_string(c.counts[i]) + " lines written to " + name + "\n";
      EXPECT_EQ(dir.Read(name), c.pieces[i]) << c.source << " piece " << i + 1;
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(dir.List(), names) << c.source;
    EXPECT_EQ(run.output, preset.start + report + "\n Done. Press Enter... ") << c.source;
    EXPECT_EQ(run.status, 0);
  }
}

TEST(CustomSplit, AfterTenNamedEntriesTheNamesAreDerivedFromTheLast) {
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
}

TEST(CustomSplitProgram, APieceOfMoreThanTheTableIsReportedOncePerFlush) {
  TempDir dir;
  Preset preset = PresetCustomSplit(dir);
  const std::string longLine(100000, 'w');
  dir.Write("book.txt", Numbered(20000, "\r\n") + "<<\r\n" + longLine);
  RunResult run = RunParvex(dir, {}, "\n\n");
  EXPECT_EQ(run.output,
            preset.start +
                "\n 16000 lines written to Part01.txt\n 4001 lines written to Part01.txt\n"
                " 2 lines written to Part02.txt\n\n Done. Press Enter... ");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(dir.Read("Part01.txt"), "\r\n" + Numbered(20000, "\r\n"));
  EXPECT_EQ(dir.Read("Part02.txt"), "\r\n" + longLine + "\r\n");
}

TEST(CustomSplit, AnExistingDestinationIsAskedAboutAndAppendedTo) {
  TempDir dir;
  dir.Write("source", "a\n<<\nb\n");
  dir.Write("P02.txt", "old\r\n\x1a");
  SplitResult run = CustomSplit(dir, {"P01.txt", "+"}, kAppendWarn, "<<", "\n");
  EXPECT_TRUE(run.succeeded);
  EXPECT_EQ(run.console, "\n" + Report(dir, 2, "P01.txt") + "\n " + dir.Path("P02.txt") +
                             " exists\n Press Enter to append (or type c to cancel) > " +
                             Report(dir, 2, "P02.txt", "appended"));
  EXPECT_EQ(dir.Read("P02.txt"), "old\r\n\r\nb\r\n");
}

TEST(CustomSplit, ACancelledQuestionEndsTheProgramAndKeepsEarlierPieces) {
  TempDir dir;
  dir.Write("source", "a\n<<\nb\n<<\nc\n");
  dir.Write("P02.txt", "old\r\n");
  EXPECT_EXIT(
      {
        CustomSplit(dir, {"P01.txt", "+"}, kOverwriteWarn, "<<", "c\n");
        _exit(2);
      },
      testing::ExitedWithCode(0), "");
  EXPECT_EQ(dir.Read("P01.txt"), "\r\na\r\n");
  EXPECT_EQ(dir.Read("P02.txt"), "old\r\n");
  EXPECT_FALSE(dir.Exists("P03.txt"));
}

TEST(CustomSplit, FailuresStopTheRunAndAreReported) {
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
}

TEST(CustomSplitProgram, CutsTheBookAtItsSignalLines) {
  TempDir dir;
  Preset preset = PresetCustomSplit(dir);
  dir.Write("book.txt", "Intro\r\n<<\r\nChapter  1\n\n\n\tend\n<< \n\n\n");
  RunResult run = RunParvex(dir, {}, "\n\n");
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
  EXPECT_EQ(dir.List(), std::vector<std::string>{"Parvex.INI"});
}

}  // namespace
