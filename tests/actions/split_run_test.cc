// RunSplit on a settings record: how many destinations, what each holds,
// the console report, and the failures that stop it.
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "actions/split/split.h"
#include "screen/screen_request.h"
#include "support/faulty_files.h"
#include "support/harness.h"

namespace {

std::string Game(int i) {
  return "[Event \"g" + std::to_string(i) + "\"]\r\n\r\n1.e4 e5 " + (i % 2 ? "1-0" : "0-1") +
         "\r\n";
}

// `count` games as a source writes them, with an empty line after each.
std::string Source(int count) {
  std::string source;
  for (int i = 1; i <= count; ++i) source += Game(i) + "\r\n";
  return source;
}

// A destination holding games first to last: one empty line, then each
// game followed by one empty line.
std::string Destination(int first, int last) {
  std::string text = "\r\n";
  for (int i = first; i <= last; ++i) text += Game(i) + "\r\n";
  return text;
}

Settings SplitSettings(const TempDir& dir, int16_t gamesPerFile,
                       const std::vector<std::string>& destinations) {
  Settings settings = ActionSettings(dir, kSplit, {"games.pgn"}, destinations);
  settings.gamesPerFile = gamesPerFile;
  EXPECT_LE(dir.Path("Trial01.txt").size(), 63u) << "temporary directory name too long";
  return settings;
}

TEST(RunSplit, CutsTheSourceIntoBatches) {
  OnBothIoPaths([&](bool) {
    struct Case {
      int games;
      const char* after;  // what follows the last game's empty line
      int gamesPerFile;
      std::vector<int> counts;
    };
    const Case cases[] = {
        {437, "", 200, {200, 200, 37}},
        {400, "", 200, {200, 200}},
        {400, "\r\n\r\n", 200, {200, 200, 0}},
        {0, "", 200, {0}},
        {0, "\r\n  \r\n", 200, {0}},
        {3, "", 1, {1, 1, 1}},
        {2, "", -5, {1, 1}},  // only a damaged settings file brings this
        {16001, "", 16000, {16000, 1}},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.games << " games, " << c.gamesPerFile << " a file");
      TempDir dir;
      // The last game's empty line is left out: the source ends right after its result.
      std::string source = Source(c.games);
      if (c.games > 0) source.resize(source.size() - 2);
      dir.Write("games.pgn", source + c.after);
      Console console = ScriptedConsole("");
      ASSERT_TRUE(RunSplit(
          console, ScreenRunRequest(SplitSettings(dir, c.gamesPerFile, {"Trial01.txt", "+"}))));
      std::string report;
      int first = 1;
      for (size_t k = 0; k < c.counts.size(); ++k) {
        std::string name = "Trial0" + std::to_string(k + 1) + ".txt";
        report += " Completed writing " + std::to_string(c.counts[k]) + " games to " +
                  dir.Path(name) + "\n";
        EXPECT_EQ(dir.Read(name), Destination(first, first + c.counts[k] - 1)) << name;
        first += c.counts[k];
      }
      EXPECT_EQ(console.output,
                report + "\n Total games written: " + std::to_string(c.games) + "\n");
      EXPECT_FALSE(dir.Exists("Trial0" + std::to_string(c.counts.size() + 1) + ".txt"));
    }
  });
}

TEST(RunSplit, AppendsAfterTheOldText) {
  OnBothIoPaths([&](bool) {
    TempDir dir;
    dir.Write("games.pgn", Source(3));
    dir.Write("Trial01.txt", "old\r\n\x1a");
    Settings settings = SplitSettings(dir, 2, {"Trial01.txt", "+"});
    settings.outputOption = kAppendWarn;
    Console console = ScriptedConsole("\n");
    ASSERT_TRUE(RunSplit(console, ScreenRunRequest(settings)));
    EXPECT_EQ(dir.Read("Trial01.txt"), "old\r\n" + Destination(1, 2));
    EXPECT_EQ(dir.Read("Trial02.txt"), Destination(3, 3));
    std::string first = dir.Path("Trial01.txt"), second = dir.Path("Trial02.txt");
    EXPECT_EQ(console.output,
              "\n " + first + " exists.\n Press Enter to append (or type c to cancel) > " +
                  " Completed appending 2 games to " + first + "\n Completed writing 1 games to " +
                  second + "\n\n Total games written: 3\n");
  });
}

TEST(RunSplit, StopsAtADestinationThatDidNotTakeItsData) {
  OnBothIoPaths([&](bool) {
    TempDir dir;
    dir.Write("games.pgn", Source(3));
    dir.Write("full.txt", std::string(60, 'x'));
    Console console = ScriptedConsole("");
    Settings settings = SplitSettings(dir, 1, {"Trial01.txt", "full.txt", "+"});
    settings.outputOption = kAppendNoWarning;
    {
      // Trial01.txt takes its one game; full.txt, appended to, cannot.
      FaultyFiles faults;
      faults.Fail(dir.Path("full.txt"), {.writeAfter = 0});
      EXPECT_FALSE(RunSplit(console, ScreenRunRequest(settings)));
    }
    EXPECT_EQ(console.output, " Completed writing 1 games to " + dir.Path("Trial01.txt") +
                                  "\n\n A write error (" + std::to_string(kDiskFullError) +
                                  ") occurred while writing " + dir.Path("full.txt") +
                                  "; the file is incomplete\n\n The run stopped after 1 games; "
                                  "the rest of " +
                                  dir.Path("games.pgn") + " was not written\n");
    EXPECT_EQ(dir.List(), (std::vector<std::string>{"Trial01.txt", "full.txt", "games.pgn"}));
  });
}

// A source for the test below: its games as a destination holds them, and
// where each game's last line end has been read.
struct CutSource {
  std::string source;
  std::vector<std::string> games;
  std::vector<size_t> ends;
  int gamesPerFile = 1;
};

// Short games with blanks to drop, whose first lines end in a result that a
// cut after it would seem to end them with; one game in three ends its
// lines with line feeds alone.
CutSource MixedGames() {
  CutSource cut;
  cut.gamesPerFile = 2;
  for (int i = 1; i <= 5; ++i) {
    const std::string end = i % 3 == 0 ? "\n" : "\r\n";
    const std::string result = i % 2 ? "1-0" : "0-1";
    const std::string lines[] = {"1.e4 1-0 e5 {!}", "2.Nf3  " + result};
    cut.source += lines[0] + end + lines[1] + end;
    cut.ends.push_back(cut.source.size() - end.size() + 1);
    cut.source += end;
    cut.games.push_back(lines[0] + "\r\n2.Nf3 " + result + "\r\n\r\n");
  }
  return cut;
}

// Games as most files have them, long enough to span 64-byte blocks, so
// that most of them end within the scan's runs of blocks.
CutSource UsualGames(const std::string& end) {
  CutSource cut;
  cut.gamesPerFile = 4;
  for (int i = 1; i <= 14; ++i) {
    const std::string tag = "[Event \"" + std::string(i * 3, 'e') + "\"]";
    const std::string moves = "1.e4 e5 2.Nf3 Nc6 3.Bb5 a6 4.Ba4 Nf6 5.O-O Be7 6.Re1 b5 7.Bb3 d6";
    const std::string result = i % 2 ? "1-0" : "1/2-1/2";
    cut.source += tag + end + end + moves + end + "8.c3  " + result + end;
    cut.ends.push_back(cut.source.size() - end.size() + 1);
    cut.source += end;
    cut.games.push_back(tag + "\r\n\r\n" + moves + "\r\n8.c3 " + result + "\r\n\r\n");
  }
  return cut;
}

// A read that fails part-way, after any byte of the source: each destination
// keeps the games read whole before it, as many as its completion line says,
// and nothing of the game the failure cut short; then the read error, and
// the run fails.
TEST(RunSplit, AFailedReadLeavesOnlyTheWholeGamesReadBeforeIt) {
  for (const CutSource& cut : {MixedGames(), UsualGames("\n"), UsualGames("\r\n")}) {
    OnBothIoPaths([&](bool) {
      for (size_t readable = 0; readable <= cut.source.size(); ++readable) {
        SCOPED_TRACE(testing::Message() << readable << " bytes readable of " << cut.source.size());
        TempDir dir;
        dir.Write("games.pgn", cut.source);
        Console console = ScriptedConsole("");
        bool succeeded;
        {
          FaultyFiles faults;
          faults.Fail(dir.Path("games.pgn"), {.readAfter = static_cast<long long>(readable)});
          succeeded = RunSplit(console, ScreenRunRequest(SplitSettings(dir, cut.gamesPerFile,
                                                                       {"Trial01.txt", "+"})));
        }
        size_t whole = 0;
        while (whole < cut.ends.size() && cut.ends[whole] <= readable) ++whole;
        // The completion lines, then the failure.
        size_t destinations = 0, given = 0;
        std::istringstream lines(console.output);
        for (std::string line; std::getline(lines, line) && line.starts_with(" Completed");) {
          const std::string name = "Trial0" + std::to_string(++destinations) + ".txt";
          const std::string prefix = " Completed writing ";
          size_t count = std::stoul(line.substr(prefix.size()));
          EXPECT_EQ(line, prefix + std::to_string(count) + " games to " + dir.Path(name));
          std::string content = "\r\n";
          for (size_t k = given; k < given + count && k < cut.games.size(); ++k)
            content += cut.games[k];
          EXPECT_EQ(dir.Read(name), content) << name;
          given += count;
        }
        EXPECT_EQ(given, whole);
        EXPECT_FALSE(succeeded);
        EXPECT_TRUE(console.output.ends_with("\n A read error (" + std::to_string(kReadFaultError) +
                                             ") occurred while reading " + dir.Path("games.pgn") +
                                             "; the games after it were not written\n"))
            << console.output;
        EXPECT_EQ(dir.List().size(), 1 + destinations);
      }
    });
  }
}

// The second destination cannot be opened (a directory), and the source's
// read fails after any byte of the batch meant for it, or not at all: its
// open is made while that batch is read, and its failure comes before the
// read error, which is never reported.
TEST(RunSplitDeathTest, AFailedOpenComesBeforeAReadErrorAfterIt) {
  TempDir dir;
  const std::string source = Source(3);
  dir.Write("games.pgn", source);
  ASSERT_TRUE(MakeDirectory(dir.Path("Trial02.txt")));
  const Settings settings = SplitSettings(dir, 1, {"Trial01.txt", "+"});
  const std::string expected = " Completed writing 1 games to " + dir.Path("Trial01.txt") +
                               "\n\n A write error (" + std::to_string(kIsDirectoryError) +
                               ") ocurred while opening " + dir.Path("Trial02.txt") +
                               "\n\n The run stopped after 1 games; the rest of " +
                               dir.Path("games.pgn") + " was not written\n";
  // Each byte of the second batch, and the whole source.
  std::vector<size_t> readables;
  for (size_t n = Source(1).size() + 1; n <= Source(2).size(); ++n) readables.push_back(n);
  readables.push_back(source.size());
  OnBothIoPaths([&](bool) {
    for (size_t readable : readables) {
      SCOPED_TRACE(testing::Message() << readable << " bytes readable");
      EXPECT_EXIT(
          {
            Console console = ScriptedConsole("");
            console.out = StandardErrorHandle();  // a death test sees standard error
            FaultyFiles faults;
            faults.Fail(dir.Path("games.pgn"), {.readAfter = static_cast<long long>(readable)});
            RunSplit(console, ScreenRunRequest(settings));
          },
          testing::ExitedWithCode(1), "^" + LiteralPattern(expected) + "$");
      EXPECT_EQ(dir.Read("Trial01.txt"), Destination(1, 1));
      EXPECT_FALSE(dir.Exists("Trial03.txt")) << "nothing is opened after the failed open";
    }
  });
}

TEST(RunSplitDeathTest, NeverOverwritesAFileItHasJustWritten) {
  TempDir dir;
  dir.Write("games.pgn", Source(3));
  Settings settings = SplitSettings(dir, 1, {"Trial02.txt", "Trial01.txt", "+"});
  std::string refused = dir.Path("Trial02.txt");
  EXPECT_EXIT(
      {
        Console console = ScriptedConsole("");
        console.out = StandardErrorHandle();  // a death test sees standard error
        RunSplit(console, ScreenRunRequest(settings));
      },
      testing::ExitedWithCode(1),
      LiteralPattern("Completed writing 1 games to " + dir.Path("Trial01.txt") + "\n\n " + refused +
                     " is not opened: it was written earlier in this run\n\n The run stopped "
                     "after 2 games; the rest of " +
                     dir.Path("games.pgn") + " was not written\n") +
          "$");
  EXPECT_EQ(dir.Read("Trial02.txt"), Destination(1, 1));
  EXPECT_EQ(dir.Read("Trial01.txt"), Destination(2, 2));
}

}  // namespace
