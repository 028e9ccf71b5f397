// Reading a Split source: where each game begins and ends. A game is its
// first non-empty line up to the first later line that `IsGameEnd` accepts,
// or up to the last line of the source. The games of a batch are written to
// its destination as they are read, so that no batch is ever held.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "actions/destination_opening.h"
#include "platform/text_file.h"

// The most games one batch may hold.
inline constexpr int kMaxGamesPerBatch = 16000;

// What the writer keeps of the batch it writes: the games are in the
// destination, each game's lines (blank-normalized, each ended by carriage
// return and line feed) followed by one more line end; only their number is
// kept, for the report.
struct GameTable {
  int32_t count = 0;  // games of the current batch written so far
};

inline size_t GameCount(const GameTable& games) {
  return games.count;
}
// Starts the table afresh for the next batch.
void ClearGames(GameTable& games);

// The state of one Split run.
struct SplitRun {
  int32_t totalGames = 0;    // games read so far
  int64_t gamesWritten = 0;  // games in destinations completed so far
  int16_t usedEntries = 0;   // `splitDestinations` entries taken as names
  GameTable games;
  TextReader source;
  TextWriter destination;       // open while a batch is read into it
  uint64_t wholeGamesEnd = 0;   // what the destination was given up to its last whole game
  std::string destinationName;  // the destination now written; empty at the start
  std::string openWord;         // "writing" or "appending"
  bool endOfSource = false;     // the last line of the source has been read
  ProtectedFiles protectedFiles;
};

// The first half of the game rule: the line's last characters are a result.
inline bool EndsWithResult(std::string_view line) {
  return line.ends_with('*') || line.ends_with("1-0") || line.ends_with("0-1") ||
         line.ends_with("1/2");
}

// True when the (blank-normalized) line ends a game: its last characters are
// "1-0", "0-1", "1/2" or "*", and it holds no "{" or a "}" as well. A comment
// opened on the line and not closed on it goes on past the result.
inline bool IsGameEnd(std::string_view line) {
  return EndsWithResult(line) &&
         (line.find('{') == std::string_view::npos || line.find('}') != std::string_view::npos);
}

// Reads up to `count` games (taken as 1 to 16000), writing each to the open
// `destination` as it is read and counting it in `games` and `totalGames`.
// Empty lines between games are dropped; empty lines inside a game are kept
// one for one; every game is followed by one empty line. Stops at once when a
// write has failed. When a read fails, the game it cut short is neither
// counted nor ended: `wholeGamesEnd` tells where the whole games end.
void ReadGameBatch(SplitRun& run, int count);
