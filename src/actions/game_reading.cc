#include "actions/game_reading.h"

#include <algorithm>
#include <cstring>

#include "actions/game_scan.h"
#include "actions/source_line_blanks.h"

namespace {

// What the game rule needs to know of a line that was written in pieces.
struct LineFacts {
  bool empty = true;  // nothing but blanks and tabs
  char last[3] = {};  // its last characters in normal form, the last one at the end
  size_t lastCount = 0;
  bool openBrace = false, closeBrace = false;
};

// The game rule (game_reading.h) on what a line's facts tell of it.
bool EndsGame(const LineFacts& line) {
  return GameEndRule(
      EndsWithResult(std::string_view(line.last + 3 - line.lastCount, line.lastCount)),
      line.openBrace, line.closeBrace);
}

// Reads the next source line and writes its normal form, with its line end,
// to the destination, unless it is empty and `keepEmpty` is false. A line of
// any length passes in pieces, none of it held; a failed write stops it.
LineFacts CopySourceLine(SplitRun& run, bool keepEmpty) {
  LineFacts line;
  BlankNormalizing normal;
  for (bool ended = false; !ended && WriterError(run.destination) == 0;) {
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

// Counts games that have ended in the batch and in the run.
void CountGames(SplitRun& run, int ended) {
  run.games.count += ended;
  run.totalGames += ended;
}

}  // namespace

void ReadGameBatch(SplitRun& run, int count) {
  if (count < 1) count = 1;
  // Most lines are taken many at a time from the reader's buffer; the line
  // that the scan leaves is read here, in pieces, under the same rules.
  bool inGame = false;
  run.wholeGamesEnd = WrittenSoFar(run.destination);
  run.batchText = run.wholeGamesText = TextOffset(run.source);
  while (run.games.count < count && !run.endOfSource && WriterError(run.destination) == 0) {
    GameScan scan{count - run.games.count, inGame};
    size_t written;
    char* room = WriteRoom(run.destination, kGameScanRoom);
    const uint64_t before = WrittenSoFar(run.destination);
    bool took = ScanGames(run.source, scan, room, written);
    // The scan may have taken lines past the game's end: its text end is
    // where the scan stopped.
    if (scan.endedAt != nullptr) {
      run.wholeGamesEnd = before + (scan.endedAt - room);
      run.wholeGamesText = TextOffset(run.source);
    }
    Wrote(run.destination, written);
    CountGames(run, count - run.games.count - scan.gamesLeft);
    NoteProgress(run.progress, SourceBytesRead(run.source), static_cast<uint64_t>(run.totalGames));
    inGame = scan.inGame;
    if (took) {
      if (AtEndOfText(run.source)) run.endOfSource = true;
    } else if (!inGame) {
      // Empty lines between games belong to none; the first other line
      // begins a game, and is never taken as its end.
      inGame = !CopySourceLine(run, false).empty;
    } else if (EndsGame(CopySourceLine(run, true)) && !LastLineCut(run.source)) {
      WriteLineEnd(run.destination);  // the empty line that follows every game
      CountGames(run, 1);
      run.wholeGamesEnd = WrittenSoFar(run.destination);
      run.wholeGamesText = TextOffset(run.source);
      inGame = false;
    }
  }
  // The source ended within a game, which counts like the others; not when
  // a read failed there, which cut it short.
  if (inGame && ReadError(run.source) == 0 && WriterError(run.destination) == 0) {
    WriteLineEnd(run.destination);
    CountGames(run, 1);
    run.wholeGamesEnd = WrittenSoFar(run.destination);
    run.wholeGamesText = TextOffset(run.source);
  }
}
