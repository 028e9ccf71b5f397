// Reading a Split source: where each game begins and ends. A game is its
// first non-empty line up to the first later line that `IsGameEnd` accepts,
// or up to the last line of the source. The games of a batch are written to
// its destination as they are read, so that no batch is ever held.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "actions/damaged_text.h"
#include "actions/destination_opening.h"
#include "console/progress_line.h"
#include "text/text_reader.h"
#include "text/text_writer.h"

// The table of the batch now being read, which holds no game: each goes to
// the destination as it is read (its lines blank-normalized, each ended by
// carriage return and line feed, then one more line end), and the table
// keeps their number for the batch's report.
struct GameTable {
  int32_t count = 0;  // games of the current batch written so far
};

inline size_t GameCount(const GameTable& games) {
  return games.count;
}
// Starts the table afresh for the next batch.
inline void ClearGames(GameTable& games) {
  games.count = 0;
}

// The state of one Split run.
struct SplitRun {
  int64_t totalGames = 0;    // games read so far: a command-line run may pass 2^31
  int64_t gamesWritten = 0;  // games in destinations completed so far
  size_t usedNames = 0;      // the request's destinations taken as names
  GameTable games;
  TextReader source;
  TextWriter destination;          // open while a batch is read into it
  uint64_t wholeGamesEnd = 0;      // what the destination was given up to its last whole game
  uint64_t batchText = 0;          // the source's text offset where the batch began
  uint64_t wholeGamesText = 0;     // ... and where its last whole game ended, or past it
  std::deque<TextHolder> holders;  // the destinations before it that may hold damaged text
  std::string destinationName;     // the destination now written; empty at the start
  std::string openWord;            // "writing" or "appending"
  bool endOfSource = false;        // the last line of the source has been read
  ProtectedFiles protectedFiles;
  // The mark of the destination just closed, which names it on an
  // interruption or a failed allocation until its completion line is out.
  InterruptionMark closedUnreported;
  // The destinations left by changes of file (see ChangeTextFile) whose
  // completion lines are not out yet, oldest first, from the writer's
  // FirstUnreleasedFile on.
  struct EarlierDestination {
    std::string name;
    std::string openWord;
  };
  std::deque<EarlierDestination> earlier;
  bool changed = false;     // the destination now written was named by a change of file
  bool nameChosen = false;  // the next destination's name is chosen already: `nextName`
  std::string nextName;
  ProgressLine* progress = nullptr;  // the run's progress line; none: not shown
};

// The game-end rule, held here alone. A line ends a game when its last
// characters are one of kResults and it holds no "{", or a "}" as well: a
// comment opened on the line and not closed on it goes on past the result.
// IsGameEnd applies it to a whole line, EndsGame (game_reading.cc) to a line
// read in pieces, and the scan (game_scan.cc, BracesLetEnd) to the lines its
// block bits mark as ending with a character in kResultEnds.
inline constexpr std::string_view kResults[] = {"1-0", "0-1", "1/2", "*"};

inline bool EndsWithResult(std::string_view line) {
  for (std::string_view result : kResults)
    if (line.ends_with(result)) return true;
  return false;
}

inline bool GameEndRule(bool endsWithResult, bool openBrace, bool closeBrace) {
  return endsWithResult && (closeBrace || !openBrace);
}

// True when the (blank-normalized) line ends a game.
inline bool IsGameEnd(std::string_view line) {
  return GameEndRule(EndsWithResult(line), line.find('{') != std::string_view::npos,
                     line.find('}') != std::string_view::npos);
}

// The narrowest range of characters that holds the last character of every
// result: a line that ends with any other character never ends a game.
struct CharRange {
  char low, high;
};
inline constexpr CharRange kResultEnds = [] {
  CharRange range{kResults[0].back(), kResults[0].back()};
  for (std::string_view result : kResults) {
    range.low = std::min(range.low, result.back());
    range.high = std::max(range.high, result.back());
  }
  return range;
}();

// Reads up to `count` games (at least 1), writing each to the open
// `destination` as it is read and counting it in `games` and `totalGames`.
// Empty lines between games are dropped; empty lines inside a game are kept
// one for one; every game is followed by one empty line. Stops at once when a
// write has failed. When a read fails, the game it cut short is neither
// counted nor ended: `wholeGamesEnd` tells where the whole games end.
void ReadGameBatch(SplitRun& run, int count);
