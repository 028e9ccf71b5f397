#include "actions/game_reading.h"

#include "console/text.h"
#include "platform/plain_lines.h"

namespace {

// Lines of a game taken at once: already in normal form, and not ending with
// a character a game's last line may end with.
constexpr PlainLineRule kGameBodyLines = {.refusedLast = "*012", .blankNormal = true};

// Reads the next source line onto the end of the batch block, in its normal
// form and with its line end; `line` shows it there. Lines are mostly in
// normal form already and are then copied only once.
void ReadSourceLine(SplitRun& run) {
  std::string_view read = ReadTextLine(run.source);
  if (AtEndOfText(run.source)) run.endOfSource = true;
  if (!IsBlankNormal(read)) {
    run.scratch.assign(read);
    NormalizeBlanks(run.scratch);
    read = run.scratch;
  }
  std::string& text = run.games.text;
  size_t start = text.size();
  text.append(read);
  text.append("\r\n");
  run.line = std::string_view(text).substr(start, read.size());
}

}  // namespace

std::string_view GameText(const GameTable& games, size_t k) {
  size_t begin = k == 0 ? 0 : games.ends[k - 1];
  return std::string_view(games.text).substr(begin, games.ends[k] - 2 - begin);
}

void ClearGames(GameTable& games) {
  games.text.clear();
  games.ends.clear();
}

void ReadNonEmptyLine(SplitRun& run) {
  for (;;) {
    size_t mark = run.games.text.size();
    ReadSourceLine(run);
    if (!run.line.empty()) return;
    run.games.text.resize(mark);  // empty lines between games belong to none
    if (run.endOfSource) return;
  }
}

bool IsGameEnd(std::string_view line) {
  bool result = line.ends_with('*') || line.ends_with("1-0") || line.ends_with("0-1") ||
                line.ends_with("1/2");
  if (!result) return false;
  // A comment opened on this line and not closed on it goes on past the result.
  return line.find('{') == std::string_view::npos || line.find('}') != std::string_view::npos;
}

void ReadGameBatch(SplitRun& run, int count) {
  if (count < 1) count = 1;
  if (count > kMaxGamesPerBatch) count = kMaxGamesPerBatch;
  GameTable& games = run.games;
  for (int k = 0; k < count; ++k) {
    ReadNonEmptyLine(run);
    if (run.endOfSource && run.line.empty()) return;
    // The first line of a game is never taken as its end.
    while (!run.endOfSource) {
      if (ReadPlainLines(run.source, kGameBodyLines, games.text) != 0) {
        if (AtEndOfText(run.source)) run.endOfSource = true;
        continue;
      }
      ReadSourceLine(run);
      if (IsGameEnd(run.line)) break;
    }
    games.text.append("\r\n");  // the empty line that follows every game
    games.ends.push_back(games.text.size());
    ++run.totalGames;
    if (run.endOfSource) return;
  }
}
