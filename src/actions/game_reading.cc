#include "actions/game_reading.h"

#include <algorithm>
#include <cstring>

#include "console/text.h"
#include "platform/plain_lines.h"

namespace {

// Lines of a game taken at once: already in normal form, and not ending with
// a character a game's last line may end with.
constexpr PlainLineRule kGameBodyLines = {.refusedLast = "*012", .blankNormal = true};

// What the game rule needs to know of a line that was written in pieces.
struct LineFacts {
  bool empty = true;  // nothing but blanks and tabs
  char last[3] = {};  // its last characters in normal form, the last one at the end
  size_t lastCount = 0;
  bool openBrace = false, closeBrace = false;
};

// The first half of the game rule: the line's last characters are a result.
bool EndsWithResult(std::string_view line) {
  return line.ends_with('*') || line.ends_with("1-0") || line.ends_with("0-1") ||
         line.ends_with("1/2");
}

// The game rule on what a line's facts tell of it.
bool EndsGame(const LineFacts& line) {
  return EndsWithResult(std::string_view(line.last + 3 - line.lastCount, line.lastCount)) &&
         (line.closeBrace || !line.openBrace);
}

// Reads the next source line and writes its normal form, with its line end,
// to the destination, unless it is empty and `keepEmpty` is false. A line of
// any length passes in pieces, none of it held.
LineFacts CopySourceLine(SplitRun& run, bool keepEmpty) {
  LineFacts line;
  BlankNormalizing normal;
  for (bool ended = false; !ended;) {
    std::string_view piece = ReadLinePiece(run.source, ended);
    while (!piece.empty()) {
      std::string_view part = piece.substr(0, kMaxWriteRoom - 1);
      piece.remove_prefix(part.size());
      line.openBrace = line.openBrace || part.find('{') != std::string_view::npos;
      line.closeBrace = line.closeBrace || part.find('}') != std::string_view::npos;
      char* to = WriteRoom(run.destination, part.size() + 1);
      size_t written = NormalizeBlanksPiece(normal, part, to);
      for (size_t k = written > 3 ? written - 3 : 0; k < written; ++k) {
        std::memmove(line.last, line.last + 1, 2);
        line.last[2] = to[k];
      }
      line.lastCount = std::min<size_t>(3, line.lastCount + written);
      Wrote(run.destination, written);
    }
  }
  line.empty = !normal.started;
  if (AtEndOfText(run.source)) run.endOfSource = true;
  if (!line.empty || keepEmpty) WriteLineEnd(run.destination);
  return line;
}

}  // namespace

void ClearGames(GameTable& games) {
  games.count = 0;
}

bool IsGameEnd(std::string_view line) {
  if (!EndsWithResult(line)) return false;
  // A comment opened on this line and not closed on it goes on past the result.
  return line.find('{') == std::string_view::npos || line.find('}') != std::string_view::npos;
}

void ReadGameBatch(SplitRun& run, int count) {
  if (count < 1) count = 1;
  if (count > kMaxGamesPerBatch) count = kMaxGamesPerBatch;
  while (run.games.count < count) {
    // Empty lines between games belong to none; the first other line begins a game.
    bool begun = false;
    while (!begun && !run.endOfSource) begun = !CopySourceLine(run, false).empty;
    if (!begun) return;
    // The first line of a game is never taken as its end.
    while (!run.endOfSource) {
      size_t written;
      char* room = WriteRoom(run.destination, kPlainLinesRoom);
      size_t lines = ReadPlainLines(run.source, kGameBodyLines, room, written);
      Wrote(run.destination, written);
      if (lines != 0) {
        if (AtEndOfText(run.source)) run.endOfSource = true;
        continue;
      }
      if (EndsGame(CopySourceLine(run, true))) break;
    }
    WriteLineEnd(run.destination);  // the empty line that follows every game
    ++run.games.count;
    ++run.totalGames;
    if (run.endOfSource) return;
  }
}
