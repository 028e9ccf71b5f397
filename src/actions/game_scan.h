// Split's fast path: the lines of games taken from the source reader's
// buffer many at a time, 64 bytes a step, and written in their normal form.
// Only the lines that need it are looked at one by one: a line with a tab or
// a blank out of place, a line that may end a game, the lines between games.
#pragma once

#include <cstddef>

#include "text/text_reader.h"
#include "text/text_writer.h"

// Where the games stand between calls.
struct GameScan {
  int gamesLeft = 0;    // games still to end before the batch is complete (at least 1)
  bool inGame = false;  // a game has begun and has not ended
  // Set by each call: where in `out` the empty line after the last game that
  // ended in it ends; nullptr when no game ended.
  const char* endedAt = nullptr;
};

// Takes the lines that follow in the reader's buffer, as long as they stand
// whole in it, are all ended alike (by carriage return + line feed, or by line
// feed alone) and hold no character 26, up to kGameScanBytes of the source
// and up to the end of the game that completes the batch. Writes to `out`
// (room for kGameScanRoom bytes) what the destination gets of them: each game
// line in normal form with carriage return + line feed, one empty line after
// each game, nothing of the empty lines between games; `written` gives how
// much. Updates `scan` and notes the end of the text as ReadLinePiece does.
// False when it took no line, as the next line is not one it takes; the
// caller then reads it itself. Uses the fast build of the block routines when
// the reader says so (see byte_blocks.h).
bool ScanGames(TextReader& reader, GameScan& scan, char* out, size_t& written);

inline constexpr size_t kGameScanBytes = (kMaxWriteRoom - 256) / 3;
inline constexpr size_t kGameScanRoom = 3 * kGameScanBytes + 128;
