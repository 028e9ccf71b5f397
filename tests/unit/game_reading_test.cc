// Game ends and the batches of games read from a Split source.
#include "actions/game_reading.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/harness.h"

namespace {

// The verdict comes from the one line alone, without state from earlier lines. A result must be
// the last thing on it, so the Result tag fails because of its closing bracket. Note that "}{ 1-0"
// still counts as an end although its last brace opens a comment.
TEST(IsGameEnd, NeedsAResultAtTheEndOutsideAnOpenComment) {
  struct Case {
    const char* line;
    bool ends;
  };
  const Case cases[] = {
      {"28.Rh7 1-0", true},
      {"29.Kxe4 Rf4+ 0-1", true},
      {"41.Kg2 1/2-1/2", true},
      {"1/2", true},
      {"*", true},
      {"12.e4 *", true},
      {"2-0", false},
      {"1-1", false},
      {"10", false},
      {"-0", false},
      {"", false},
      {"[Result \"1-0\"]", false},
      {"14.Nf3 {a long think, 1-0", false},
      {"14.Nf3 {a long think} 1-0", true},
      {"} 1-0", true},
      {"}{ 1-0", true},
      {"still inside the comment 0-1", true},  // nothing but the line is looked at
  };
  for (const Case& c : cases) EXPECT_EQ(IsGameEnd(c.line), c.ends) << '"' << c.line << '"';
}

// The batches a source gives, as RunSplit reads them: each batch a list of
// game texts (lines joined with "|", line ends left out). Each batch is read
// into a destination of its own, and its games are found there again: every
// game is followed by an empty line, and ends with its first line after the
// first that ends a game, or with the batch.
using Batches = std::vector<std::vector<std::string>>;

// `total`, when given, is the run's count of games read before the source,
// and then the count after it.
Batches ReadBatches(const std::string& source, int count, int64_t* total = nullptr) {
  TempDir dir;
  dir.Write("games.pgn", source);
  SplitRun run;
  if (total) run.totalGames = *total;
  EXPECT_EQ(OpenTextReader(run.source, dir.Path("games.pgn")), 0);
  Batches batches;
  do {
    ClearGames(run.games);
    EXPECT_EQ(CreateTextFile(run.destination, dir.Path("batch")), 0);
    ReadGameBatch(run, count);
    EXPECT_EQ(CloseTextWriter(run.destination), 0);
    std::string text = dir.Read("batch");
    EXPECT_TRUE(text.ends_with("\r\n\r\n") || text.empty());
    std::vector<std::string> lines;
    for (size_t at = 0; at < text.size();) {
      size_t end = text.find("\r\n", at);
      EXPECT_NE(end, std::string::npos);
      if (end == std::string::npos) break;
      lines.push_back(text.substr(at, end - at));
      at = end + 2;
    }
    std::vector<std::string> games;
    for (size_t first = 0; first < lines.size();) {
      size_t last = first;
      while (last + 2 < lines.size() && !(last > first && IsGameEnd(lines[last]))) ++last;
      std::string joined = lines[first];
      for (size_t k = first + 1; k <= last; ++k) joined += "|" + lines[k];
      games.push_back(joined);
      EXPECT_EQ(lines[last + 1], "") << "the empty line after " << joined;
      first = last + 2;
    }
    EXPECT_EQ(GameCount(run.games), games.size());
    batches.push_back(games);
  } while (!run.endOfSource && batches.size() < 100);
  CloseTextReader(run.source);
  if (total) *total = run.totalGames;
  return batches;
}

TEST(ReadGameBatch, FindsGamesAndTheEndOfTheSource) {
  struct Case {
    const char* name;
    std::string source;
    int count;
    Batches batches;
  };
  // The two cases with a count of 1 show when the end is noticed. Nothing after the last result
  // line means that its batch is the last one, while further empty lines there cost one more
  // batch, which stays empty.
  const Case cases[] = {
      {"empty source", "", 2, {{}}},
      {"only empty lines", "\r\n \t\r\n\r\n", 2, {{}}},
      {"ends right after a result line", "A\r\n1-0\r\nB\r\n0-1\r\n", 1, {{"A|1-0"}, {"B|0-1"}}},
      {"empty lines after the last result line",
       "A\r\n1-0\r\nB\r\n0-1\r\n\r\n\r\n",
       1,
       {{"A|1-0"}, {"B|0-1"}, {}}},
      {"the first line is never an end", "e4 1-0\r\nx\r\n*\r\nB\r\n*", 5, {{"e4 1-0|x|*", "B|*"}}},
      {"last game without a result", "A\r\n1-0\r\nB\r\nC\r\n", 5, {{"A|1-0", "B|C"}}},
      {"one line after the last end", "A\r\n1-0\r\nZ", 5, {{"A|1-0", "Z"}}},
      {"empty lines between and inside games",
       "\r\nT\r\n\r\n\r\n\r\nM 1-0\r\n\r\n\r\n\r\n\r\n\r\nU\r\n*\r\n",
       5,
       {{"T||||M 1-0", "U|*"}}},
      {"blanks normalized everywhere",
       "  [Event \t \"x  y\"]\t\r\n1.e4\t  1-0 \t\r\nB\r\n*\r\n",
       5,
       {{"[Event \"x y\"]|1.e4 1-0", "B|*"}}},
      {"line feeds and carriage returns alone", "A\n1-0\n\nB\r0-1\r\r", 5, {{"A|1-0", "B|0-1"}}},
      {"a character 26 ends the text",
       "A\r\n1-0\r\n\x1a"
       "B\r\n*\r\n",
       5,
       {{"A|1-0"}}},
      {"a count below 1 is taken as 1", "A\r\n*\r\nB\r\n*\r\n", 0, {{"A|*"}, {"B|*"}}},
      {"batches of two", "1\r\n*\r\n2\r\n*\r\n3\r\n*\r\n", 2, {{"1|*", "2|*"}, {"3|*"}}},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadBatches(c.source, c.count), c.batches) << c.name;
}

// The tag line has 20000 characters and the movetext at least 100000. The "1-0" in each comment is
// not at the end of the line, so only the final one ends the game. The count of 16000 leaves room
// for both games in one batch.
TEST(ReadGameBatch, NeverCutsALongLineOrAGame) {
  std::string movetext;
  for (int i = 1; movetext.size() < 100000; ++i)
    movetext += std::to_string(i) + ".e4 {a comment, 1-0 or not} e5 ";
  movetext += "1-0";
  std::string tags(20000, 'T');
  Batches batches = ReadBatches(tags + "\r\n\r\n" + movetext + "\r\n\r\nB\r\n*\r\n", 16000);
  EXPECT_EQ(batches, (Batches{{tags + "||" + movetext, "B|*"}}));
}

// Any count is taken: only the settings hold it to 16000.
TEST(ReadGameBatch, TakesACountPastTheScreensRange) {
  std::string source;
  for (int i = 0; i < 20001; ++i) source += "g\r\n*\r\n";
  int64_t total = 0;
  Batches batches = ReadBatches(source, 20000, &total);
  ASSERT_EQ(batches.size(), 2u);
  EXPECT_EQ(batches[0].size(), 20000u);
  EXPECT_EQ(batches[1], (std::vector<std::string>{"g|*"}));
  EXPECT_EQ(total, 20001);
}

// A command-line run may read more games than 32 bits count: the total goes
// on past them.
TEST(ReadGameBatch, CountsTheTotalPastThirtyTwoBits) {
  int64_t total = INT32_MAX - 1;
  Batches batches = ReadBatches("a\n1-0\n\nb\n0-1\n\nc\n*\n", 2, &total);
  ASSERT_EQ(batches.size(), 2u);
  EXPECT_EQ(total, int64_t{INT32_MAX} + 2);
}

}  // namespace
