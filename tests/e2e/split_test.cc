// Split driven through the real binary: the parameter with a directory
// selects Split, Enter accepts, Enter again ends the run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "support/harness.h"

namespace {

const std::string kB(16, ' ');

// The settings screen for the parameter `source`, then the item prompt.
std::string SplitScreen(const std::string& source, const std::string& option = "Overwrite (warn)",
                        int gamesPerFile = 200) {
  return "\n" + kB + "Action         1 : Split\n" + kB + "Source file    2 : " + source + "\n" +
         kB + "Output option  3 : " + option + "\n" + kB +
         "Games per file 4 : " + std::to_string(gamesPerFile) + "\n\n" + kB +
         "Destination    5 : d/Trial01.txt\n" + kB + "Destination    6 : d/Trial02.txt\n" + kB +
         "Destination    7 : (as required)\n" + kItemPrompt;
}

// The start of a run accepted at once with the defaults.
std::string SplitStart(const std::string& source = "d/games.pgn") {
  return BannerText() + SplitScreen(source) + "\n Beginning...\n";
}

std::string Completed(const std::vector<int>& counts, const char* verb = "writing") {
  std::string lines;
  int total = 0;
  for (size_t k = 0; k < counts.size(); ++k) {
    lines += std::string(" Completed ") + verb + " " + std::to_string(counts[k]) +
             " games to d/Trial0" + std::to_string(k + 1) + ".txt\n";
    total += counts[k];
  }
  return lines + "\n Total games written: " + std::to_string(total) + "\n";
}

const std::string kDone = "\n Done. Press Enter... ";

// A temporary directory with the source d/games.pgn (or another name in d/).
struct SplitDir {
  explicit SplitDir(const std::string& source, const std::string& name = "d/games.pgn")
      : name(name) {
    EXPECT_TRUE(MakeDirectory(dir.Path("d")));
    dir.Write(name, source);
  }
  RunResult Run(const std::string& typed = "\n\n") { return RunParvex(dir, {name}, typed); }
  std::string Read(int k) const { return dir.Read("d/Trial0" + std::to_string(k) + ".txt"); }
  std::string name;
  TempDir dir;
};

std::string Lf(std::string text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
  return out;
}

std::string CrLf(const std::string& text) {
  std::string out;
  for (char c : Lf(text)) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return out;
}

// Games first to last, each followed by an empty line.
std::string Games(int first, int last) {
  std::string source;
  for (int i = first; i <= last; ++i)
    source += "[Event \"g" + std::to_string(i) + "\"]\r\n\r\n1.e4 e5 1-0\r\n\r\n";
  return source;
}

TEST(Split, TheEndOfTheSourceDecidesTheNumberOfDestinations) {
  struct Case {
    const char* name;
    std::string source;
    std::vector<int> counts;
  };
  std::string exact = Games(1, 400);
  exact.resize(exact.size() - 2);  // the source ends right after the last result line
  const std::string kLast = "[Event \"last\"]\r\n";
  const Case cases[] = {
      {"empty source", "", {0}},
      {"two full batches", exact, {200, 200}},
      {"empty lines after the last result", exact + "\r\n\r\n", {200, 200, 0}},
      {"one more game without a result", exact + "\r\n" + kLast, {200, 200, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SplitDir split(c.source);
    RunResult run = split.Run();
    EXPECT_EQ(run.output, SplitStart() + Completed(c.counts) + kDone);
    EXPECT_EQ(run.status, 0);
    for (size_t k = 0; k < c.counts.size() && k < 2; ++k)
      EXPECT_EQ(split.Read(k + 1), "\r\n" + Games(200 * k + 1, 200 * k + c.counts[k]));
    if (c.counts.size() == 3) {
      EXPECT_EQ(split.Read(3), c.counts[2] ? "\r\n" + kLast + "\r\n" : "\r\n");
    }
    EXPECT_FALSE(split.dir.Exists("d/Trial0" + std::to_string(c.counts.size() + 1) + ".txt"));
  }
}

TEST(Split, KeepsLongMovetextLinesAndCommentsWhole) {
  std::string game1 = "[Event \"Long line\"]\r\n[Result \"1-0\"]\r\n\r\n";
  for (int i = 1; game1.size() < 7000; ++i)
    game1 += std::to_string(i) + ". e4 {White thinks; 0-1 was close} e5 ";
  game1 += "1-0\r\n";
  std::string game2 =
      "[Event \"Comment over lines\"]\r\n\r\n1. d4 {a comment that opens here 1-0\r\n"
      "goes on {and on\r\nand closes} d5 2. c4 *\r\n";
  std::string game3 = "[Event \"Results in comments\"]\r\n\r\n";
  for (int i = 1; game3.size() < 5000; ++i)
    game3 += std::to_string(i) + ". Nf3 {1-0} {0-1} {*} Nf6 ";
  game3 += "1/2-1/2\r\n";
  std::string source = game1 + "\r\n" + game2 + "\r\n\r\n\r\n" + game3;
  std::string expected = "\r\n" + game1 + "\r\n" + game2 + "\r\n" + game3 + "\r\n";
  for (const std::string& variant : {source, Lf(source)}) {
    SplitDir split(variant);
    RunResult run = split.Run();
    EXPECT_EQ(run.output, SplitStart() + Completed({3}) + kDone);
    EXPECT_EQ(split.Read(1), expected);
  }
}

// Lines as the destinations hold them, without the empty ones: each line
// blank-normalized (tabs to blanks, no blanks at the ends, no two in a row).
std::vector<std::string> TextLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string current;
  auto flush = [&] {
    std::string normal;
    for (char c : current) {
      if (c == '\t') c = ' ';
      if (c == ' ' && (normal.empty() || normal.back() == ' ')) continue;
      normal += c;
    }
    while (!normal.empty() && normal.back() == ' ') normal.pop_back();
    if (!normal.empty()) lines.push_back(normal);
    current.clear();
  };
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      flush();
    } else {
      current += text[i];
    }
  }
  flush();
  return lines;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(Split, EveryGameOfTheCorpusArrivesWholeAndInOrder) {
  const std::string corpus = PARVEX_SOURCE_DIR "/../shared/corpus/";
  struct File {
    const char* name;
    int games;
  };
  const File files[] = {{"Capablanca.pgn", 597},
                        {"London1851.pgn", 251},
                        {"WorldChamp1886.pgn", 20},
                        {"tatamast22.pgn", 91}};
  if (ReadFile(corpus + files[0].name).empty()) GTEST_SKIP() << "no corpus at " << corpus;
  for (const File& file : files) {
    std::string original = ReadFile(corpus + file.name);
    for (const std::string& source : {CrLf(original), Lf(original)}) {
      SCOPED_TRACE(testing::Message()
                   << file.name << (source.find('\r') != std::string::npos ? " CR LF" : " LF"));
      SplitDir split(source);
      RunResult run = split.Run();
      std::vector<int> counts;
      for (int left = file.games; left > 0; left -= 200) counts.push_back(std::min(left, 200));
      // Empty lines after a last game that fills its batch give one more, empty, destination.
      if (file.games % 200 == 0 && Lf(source).ends_with("\n\n")) counts.push_back(0);
      EXPECT_EQ(run.output, SplitStart() + Completed(counts) + kDone);
      EXPECT_EQ(run.status, 0);
      std::string all;
      for (size_t k = 0; k < counts.size(); ++k) {
        std::string text = split.Read(k + 1);
        EXPECT_TRUE(text.starts_with("\r\n[Event ") || counts[k] == 0);
        EXPECT_EQ(Count(text, "\r\n[Event "), counts[k]) << "whole games in destination " << k + 1;
        EXPECT_EQ(Count(text, "\n"), Count(text, "\r\n")) << "every line ends with CR LF";
        EXPECT_TRUE(text.ends_with("\r\n\r\n"));
        all += text;
      }
      EXPECT_EQ(TextLines(all), TextLines(source));
    }
  }
}

TEST(Split, AsksBeforeOverwritingAnExistingDestination) {
  SplitDir split(Games(1, 2));
  split.dir.Write("d/Trial01.txt", "old\r\n");
  std::string question =
      "\n d/Trial01.txt exists.\n Press Enter to overwrite (or type c to cancel) > ";
  RunResult cancelled = split.Run("\nc\n");
  EXPECT_EQ(cancelled.output, SplitStart() + question + "\n Run cancelled\n");
  EXPECT_EQ(cancelled.status, 0);
  EXPECT_EQ(split.Read(1), "old\r\n");

  RunResult overwritten = split.Run("\n\n\n");
  EXPECT_EQ(overwritten.output, SplitStart() + question + Completed({2}) + kDone);
  EXPECT_EQ(overwritten.status, 0);
  EXPECT_EQ(split.Read(1), "\r\n" + Games(1, 2));
}

TEST(Split, AppendsBatchesSetOnTheSettingsScreen) {
  SplitDir split("A\r\n1-0\r\nB\r\n0-1\r\nC\r\n*");
  split.dir.Write("d/Trial01.txt", "old\r\n\x1a");
  RunResult run = split.Run("4 2\n3 4\n\n\n\n");
  EXPECT_EQ(run.output, BannerText() + SplitScreen("d/games.pgn") +
                            SplitScreen("d/games.pgn", "Overwrite (warn)", 2) +
                            SplitScreen("d/games.pgn", "Append (warn)", 2) +
                            "\n Beginning...\n\n d/Trial01.txt exists.\n"
                            " Press Enter to append (or type c to cancel) > "
                            " Completed appending 2 games to d/Trial01.txt\n"
                            " Completed writing 1 games to d/Trial02.txt\n"
                            "\n Total games written: 3\n" +
                            kDone);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(split.Read(1), "old\r\n\r\nA\r\n1-0\r\n\r\nB\r\n0-1\r\n\r\n");
  EXPECT_EQ(split.Read(2), "\r\nC\r\n*\r\n\r\n");
}

TEST(Split, NeverWritesIntoItsSource) {
  // The third destination's name, derived from the second, is the source's.
  SplitDir split(Games(1, 401), "d/Trial03.txt");
  RunResult run = split.Run();
  // Where names are case-blind the parameter is lower-cased, and still names the file.
  const std::string source = kCaseBlindNames ? "d/trial03.txt" : "d/Trial03.txt";
  EXPECT_EQ(run.output, SplitStart(source) +
                            " Completed writing 200 games to d/Trial01.txt\n"
                            " Completed writing 200 games to d/Trial02.txt\n"
                            "\n d/Trial03.txt is not opened: it is a source of this run\n"
                            "\n The run stopped after 400 games; the rest of " +
                            source + " was not written\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(split.Read(3), Games(1, 401));
  EXPECT_EQ(split.dir.List(), (std::vector<std::string>{"d"}));
}

TEST(Split, ReportsADestinationThatCannotTakeTheData) {
  if (kWindows) GTEST_SKIP() << "no file size limit for a program on Windows (tested in-process)";
  SplitDir split(Games(1, 2));
  RunResult run = RunParvex(split.dir, {split.name}, "\n\n", {.fileSizeLimit = 5});
  EXPECT_EQ(run.output, SplitStart() +
                            "\n A write error (27) occurred while writing d/Trial01.txt; the file "
                            "is incomplete\n\n The run stopped after 0 games; the rest of "
                            "d/games.pgn was not written\n" +
                            kDone);
  EXPECT_EQ(run.status, 1);
}

// In an address space of any size a run either ends at once for want of
// memory or, given that much room or more, completes: the threads and the
// second buffers the reader and the writer would like on top are done
// without where they do not fit. Split and Custom Split open their source
// before their first destination. Not under the sanitizers, whose own
// reservations no such limit leaves room for.
#if !defined(_WIN32) && !defined(PARVEX_SANITIZED) && !defined(__SANITIZE_ADDRESS__) && \
    !defined(__SANITIZE_THREAD__)
TEST(Split, AnyAddressSpaceThatHoldsTheProgramHoldsItsRun) {
  // 500 games of 3 KiB, read and written a mebibyte at a time: three
  // destinations for Split, one for Custom Split.
  std::string moves;
  for (int k = 1; k < 30; ++k) moves += std::to_string(k) + ".e4 e5" + (k < 29 ? " " : "");
  std::string source, expected[3];
  for (int i = 1; i <= 500; ++i) {
    std::string game = "[Event \"g" + std::to_string(i) + "\"]\r\n\r\n";
    for (int line = 0; line < 12; ++line) game += moves + "\r\n";
    game += "1-0\r\n\r\n";  // with the empty line after it, as in a destination
    source += game;
    expected[(i - 1) / 200] += game;
  }
  for (bool custom : {false, true}) {
    SplitDir split(source);
    int completedFrom = 0;
    for (size_t mib = 4; mib <= 40; ++mib) {
      SCOPED_TRACE(testing::Message()
                   << (custom ? "Custom Split" : "Split") << ", " << mib << " MiB");
      for (int k = 1; k <= 3; ++k)
        std::filesystem::remove(split.dir.Path("d/Trial0" + std::to_string(k) + ".txt"));
      RunResult run = RunParvex(split.dir, {split.name}, custom ? "1 3\n\n\n" : "\n\n",
                                {.addressSpaceMiB = mib});
      if (run.status == 0) {
        if (completedFrom == 0) completedFrom = static_cast<int>(mib);
        if (custom) {
          // No signal line: the whole source, its last empty line dropped.
          EXPECT_TRUE(run.output.ends_with(" 8000 lines written to d/Trial01.txt\n" + kDone));
          EXPECT_EQ(split.Read(1), "\r\n" + source.substr(0, source.size() - 2));
        } else {
          EXPECT_EQ(run.output, SplitStart() + Completed({200, 200, 100}) + kDone);
          for (int k = 1; k <= 3; ++k) EXPECT_EQ(split.Read(k), "\r\n" + expected[k - 1]) << k;
        }
      } else {
        EXPECT_EQ(completedFrom, 0)
            << "failed after a run in " << completedFrom << " MiB completed";
        // Not even the program fits (the loader's 127, or the C++ runtime's abort
        // when it finds no room for its first exception, with the compression
        // libraries loaded), or it ends for want of memory.
        if (run.status != 127 && !RuntimeFoundNoRoom(run)) {
          EXPECT_EQ(run.status, 1);
          EXPECT_NE(run.output.find(" Not enough memory: the program ends here"), std::string::npos)
              << run.output;
        }
        // A destination that no line names was never made.
        for (int k = 1; k <= 3; ++k) {
          const std::string name = "d/Trial0" + std::to_string(k) + ".txt";
          if (run.output.find(" to " + name + "\n") == std::string::npos) {
            EXPECT_FALSE(split.dir.Exists(name)) << name << "\n" << run.output;
          }
        }
      }
    }
    EXPECT_NE(completedFrom, 0);
  }
}
#endif

TEST(Split, EndsWhenADestinationCannotBeOpened) {
  SplitDir split(Games(1, 2));
  ASSERT_TRUE(MakeDirectory(split.dir.Path("d/Trial01.txt")));
  RunResult run = split.Run();
  EXPECT_EQ(run.output, SplitStart() + "\n A write error (" + std::to_string(kIsDirectoryError) +
                            ") ocurred while opening d/Trial01.txt\n"
                            "\n The run stopped after 0 games; the rest of d/games.pgn was not "
                            "written\n");
  EXPECT_EQ(run.status, 1);
}

TEST(Split, EndsWhenTheSourceCannotBeOpened) {
  TempDir dir;
  ASSERT_TRUE(MakeDirectory(dir.Path("d")));
  RunResult run = RunParvex(dir, {"d/games.pgn"}, "\n\n");
  EXPECT_EQ(
      run.output,
      SplitStart() + "\nTerminating Error: could not open d/games.pgn\nPress Enter to Halt...");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(dir.List(), (std::vector<std::string>{"d"}));
}

}  // namespace
