// Reading a Split source: where each game begins and ends, one batch of
// games at a time. A game is its first non-empty line up to the first later
// line that `IsGameEnd` accepts, or up to the last line of the source.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "actions/destination_opening.h"
#include "platform/text_file.h"

// The most games one batch may hold.
inline constexpr int kMaxGamesPerBatch = 16000;

// The games of the current batch in one block, in source order, laid out as
// a destination holds them: each game's lines (blank-normalized, each ended
// by carriage return and line feed), then one more line end. The block grows
// as a game needs, so no game and no line is ever cut.
struct GameTable {
  std::string text;
  std::vector<size_t> ends;  // game k (from 0) is text[k ? ends[k-1] : 0, ends[k] - 2)
};

inline size_t GameCount(const GameTable& games) {
  return games.ends.size();
}
// The lines of game k (counted from 0), each with its line end.
std::string_view GameText(const GameTable& games, size_t k);
// Empties the table; its room is kept for the next batch.
void ClearGames(GameTable& games);

// The state of one Split run.
struct SplitRun {
  int32_t totalGames = 0;    // games read so far
  int64_t gamesWritten = 0;  // games in destinations completed so far
  int16_t usedEntries = 0;   // `splitDestinations` entries taken as names
  GameTable games;
  TextReader source;
  TextWriter destination;
  std::string_view line;        // the line just read, normalized, in `games`; valid until the next
  std::string scratch;          // a line being normalized
  std::string destinationName;  // the destination now written; empty at the start
  std::string openWord;         // "writing" or "appending"
  bool endOfSource = false;     // the last line of the source has been read
  ProtectedFiles protectedFiles;
};

// Reads lines until one is not empty after `NormalizeBlanks`, or the source
// ends; `line` is then that line, or empty. Sets `endOfSource` after the last
// line. A line that is not empty stands at the end of `games` as the first
// line of a new game; the empty ones are dropped.
void ReadNonEmptyLine(SplitRun& run);

// True when the (blank-normalized) line ends a game: its last characters are
// "1-0", "0-1", "1/2" or "*", and it holds no "{" or a "}" as well.
bool IsGameEnd(std::string_view line);

// Reads up to `count` games (taken as 1 to 16000) into the empty `games`,
// adding them to `totalGames`. Empty lines between games are dropped; empty
// lines inside a game are kept one for one.
void ReadGameBatch(SplitRun& run, int count);
