#include "actions/split/split.h"

#include <new>
#include <string>

#include "actions/destination_naming.h"
#include "actions/destination_opening.h"
#include "actions/source_kind.h"
#include "console/fatal_error.h"
#include "console/message_line.h"
#include "platform/console.h"

void OpenSplitSource(Console& console, SplitRun& run, const Settings& settings) {
  std::string name(View(settings.splitSource));
  if (OpenTextReader(run.source, name) != 0) FatalError(console, "could not open " + name);
  std::string refusal = CheckSourceStart(name, run.source);
  if (!refusal.empty()) FatalError(console, refusal);
  FileIdentity id = IdentityOfReader(run.source);
  if (std::string_view what = ConsoleFileOf(console, id); !what.empty())
    FatalError(console, name + " is not read: it is " + std::string(what));
  run.protectedFiles.sources.push_back(id);
}

bool WriteGameBatch(Console& console, SplitRun& run, const Settings& settings) {
  ChooseDestinationName(settings, run.usedEntries, run.destinationName);
  if (!OpenSplitDestination(console, run.destinationName, settings.outputOption, run.protectedFiles,
                            run.destination, run.openWord)) {
    ReportEarlyStop(console, run.gamesWritten, "games", View(settings.splitSource));
    ConsoleExit(console, kExitFailure);
  }
  // The games are written as they are read: the batch is never held.
  WriteLineEnd(run.destination);
  ClearGames(run.games);
  ReadGameBatch(run, settings.gamesPerFile);
  size_t written = GameCount(run.games);
  // After a failed read the destination keeps its whole games only: the
  // game the failure cut short is taken back.
  int takenBack = ReadError(run.source) != 0 ? TakeBackTo(run.destination, run.wholeGamesEnd) : 0;
  // Named until its completion line is out, however the close goes.
  run.closedUnreported = TakeFileMark(run.destination);
  bool closed = CloseDestination(console, run.destination, run.destinationName);
  if (closed && takenBack != 0) ReportWriteFailure(console, run.destinationName, takenBack);
  if (!closed || takenBack != 0) {
    ReportEarlyStop(console, run.gamesWritten, "games", View(settings.splitSource));
    return false;
  }
  run.gamesWritten += written;
  ConsoleWrite(console, " Completed " + run.openWord + " " + std::to_string(written) +
                            " games to " + run.destinationName);
  ConsoleEndLine(console);
  run.closedUnreported = {};
  return true;
}

namespace {

// The run itself, on the state RunSplit keeps.
bool Split(Console& console, SplitRun& run, const Settings& settings) {
  OpenSplitSource(console, run, settings);
  // Each pass opens one destination and reads one batch into it; the end of
  // the source is looked at only after a pass, so the pass in which the
  // source ends opens a destination even when no game is left for it.
  bool written = true;
  do {
    written = WriteGameBatch(console, run, settings);
  } while (written && !run.endOfSource);
  int readError = ReadError(run.source);
  CloseTextReader(run.source);
  if (!written) return false;  // reported with how far the run got
  if (readError != 0) {
    ReportReadFailure(console, View(settings.splitSource), readError,
                      "the games after it were not written");
    return false;
  }
  WriteMessageLine(console, " Total games written: " + std::to_string(run.totalGames));
  return true;
}

}  // namespace

bool RunSplit(Console& console, const Settings& settings) {
  SplitRun run;
  try {
    return Split(console, run, settings);
  } catch (const std::bad_alloc&) {
    StopForWantOfMemory(console, run.destination, run.source);
  }
}
