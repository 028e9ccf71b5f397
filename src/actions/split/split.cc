#include "actions/split/split.h"

#include <new>
#include <string>

#include "actions/destination_naming.h"
#include "actions/destination_opening.h"
#include "actions/source_kind.h"
#include "console/fatal_error.h"
#include "console/message_line.h"
#include "platform/console.h"

void OpenSplitSource(Console& console, SplitRun& run, const RunRequest& request) {
  std::string name = SourceName(request, 0);
  int opened = request.standardInputSource == 0 ? OpenStandardInputReader(run.source)
                                                : OpenTextReader(run.source, name);
  if (opened != 0) FatalError(console, "could not open " + name);
  std::string refusal = CheckSourceStart(name, run.source);
  if (!refusal.empty()) FatalError(console, refusal);
  FileIdentity id = IdentityOfReader(run.source);
  if (std::string_view what = ConsoleFileOf(console, id); !what.empty())
    FatalError(console, name + " is not read: it is " + std::string(what));
  run.protectedFiles.sources.push_back(id);
}

bool WriteGameBatch(Console& console, SplitRun& run, const RunRequest& request) {
  ChooseDestinationName(request, run.usedNames, run.destinationName);
  if (!OpenSplitDestination(console, run.destinationName, request.outputOption, run.protectedFiles,
                            run.destination, run.openWord)) {
    ReportEarlyStop(console, run.gamesWritten, "games", SourceName(request, 0));
    ConsoleExit(console, kExitFailure);
  }
  // The games are written as they are read: the batch is never held.
  WriteLineEnd(run.destination);
  ClearGames(run.games);
  ReadGameBatch(run, static_cast<int>(request.gamesPerFile));
  size_t written = GameCount(run.games);
  // After a failed read the destination keeps its whole games only: the
  // game the failure cut short is taken back.
  int takenBack = ReadError(run.source) != 0 ? TakeBackTo(run.destination, run.wholeGamesEnd) : 0;
  // Named until its completion line is out, however the close goes.
  run.closedUnreported = TakeFileMark(run.destination);
  bool closed = CloseDestination(console, run.destination, run.destinationName);
  if (closed && takenBack != 0) ReportWriteFailure(console, run.destinationName, takenBack);
  if (!closed || takenBack != 0) {
    ReportEarlyStop(console, run.gamesWritten, "games", SourceName(request, 0));
    return false;
  }
  run.gamesWritten += written;
  if (!request.quiet) {
    ConsoleWrite(console, " Completed " + run.openWord + " " + std::to_string(written) +
                              " games to " + run.destinationName);
    ConsoleEndLine(console);
  }
  run.closedUnreported = {};
  return true;
}

namespace {

// The run itself, on the state RunSplit keeps.
bool Split(Console& console, SplitRun& run, const RunRequest& request) {
  OpenSplitSource(console, run, request);
  // Each pass opens one destination and reads one batch into it; the end of
  // the source is looked at only after a pass, so the pass in which the
  // source ends opens a destination even when no game is left for it.
  bool written = true;
  do {
    written = WriteGameBatch(console, run, request);
  } while (written && !run.endOfSource);
  int readError = ReadError(run.source);
  CloseTextReader(run.source);
  if (!written) return false;  // reported with how far the run got
  if (readError != 0) {
    ReportReadFailure(console, SourceName(request, 0), readError,
                      "the games after it were not written");
    return false;
  }
  if (!request.quiet)
    WriteMessageLine(console, " Total games written: " + std::to_string(run.totalGames));
  return true;
}

}  // namespace

bool RunSplit(Console& console, const RunRequest& request) {
  SplitRun run;
  try {
    return Split(console, run, request);
  } catch (const std::bad_alloc&) {
    StopForWantOfMemory(console, run.destination, run.source);
  }
}
