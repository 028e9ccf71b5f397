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
  // A named source whose identity cannot be taken could not be kept from
  // being a destination: it is not read. (A pipe on standard input may have none.)
  FileIdentity id = IdentityOfReader(run.source);
  if (!id.exists && request.standardInputSource != 0) FatalError(console, "could not open " + name);
  if (std::string_view what = ConsoleFileOf(console, id); !what.empty())
    FatalError(console, name + " is not read: it is " + std::string(what));
  run.protectedFiles.sources.push_back(id);
}

namespace {

// The name and open word of the writer's file `file`.
const SplitRun::EarlierDestination& DestinationOf(const SplitRun& run, uint32_t file,
                                                  SplitRun::EarlierDestination& current) {
  const uint32_t first = FirstUnreleasedFile(run.destination);
  if (file >= first && file - first < run.earlier.size()) return run.earlier[file - first];
  current = {run.destinationName, run.openWord};
  return current;
}

// Writes the completion line of each destination left by a change whose
// close is known to have succeeded; when `wait`, once what was handed on is
// written (what is pending is not handed on: a take-back may drop it). A
// failure of a destination before the one now written, or of the open of
// this one, is reported after the lines of those before it, with how far
// the run got: false, or, for an open, the end of the program as when an
// opening fails in place. A failed write of the one now written is left to
// its close.
bool ReportClosedDestinations(Console& console, SplitRun& run, const RunRequest& request,
                              bool wait) {
  if (!HoldsReports(run.destination) && run.earlier.empty() && !wait) return true;
  if (wait) (void)OpenChangedFile(run.destination);  // its outcome follows from WriteOutcome
  const WriteProgress progress = WriteOutcome(run.destination);
  SplitRun::EarlierDestination current;
  for (HeldReport due; TakeConfirmedReport(run.destination, progress, due);) {
    const SplitRun::EarlierDestination& to = DestinationOf(run, due.file, current);
    run.gamesWritten += due.count;
    if (request.quiet) continue;
    // Made whole before it is written: a failed allocation leaves no part of it.
    std::string line =
        " Completed " + to.openWord + " " + std::to_string(due.count) + " games to " + to.name;
    ConsoleWrite(console, line);
    ConsoleEndLine(console);
  }
  for (uint32_t file = FirstUnreleasedFile(run.destination);
       file < progress.closed && !run.earlier.empty(); ++file)
    run.earlier.pop_front();
  ReleaseClosedFiles(run.destination, progress.closed);
  if (progress.error == 0) return true;
  const bool ofCurrent = progress.closed == CurrentFile(run.destination);
  if (ofCurrent && !progress.openFailed) return true;
  DropHeldReports(run.destination);
  const std::string name = DestinationOf(run, progress.closed, current).name;
  if (progress.openFailed) {
    if (progress.error == kOpenedEarlier)
      ReportWrittenEarlier(console, name);
    else
      ReportFailedSplitOpen(console, name, progress.error);
    ReportEarlyStop(console, run.gamesWritten, "games", SourceName(request, 0));
    ConsoleExit(console, kExitFailure);
  }
  ReportWriteFailure(console, name, progress.error);
  ReportEarlyStop(console, run.gamesWritten, "games", SourceName(request, 0));
  return false;
}

// Goes on from the batch just read to the next destination without waiting
// for its file, when the next opening needs no word on the console: the
// batch's completion line follows once its file is closed. False, with
// nothing done but the next name chosen (`nextName`), when it needs one.
bool ChangeDestination(Console& console, SplitRun& run, const RunRequest& request, size_t written) {
  std::string name = run.destinationName;
  ChooseDestinationName(request, run.usedNames, name);
  bool append = false;
  std::string openWord;
  if (!PlanQuietSplitOpening(console, name, request.outputOption, run.protectedFiles, append,
                             openWord)) {
    run.nextName = std::move(name);
    run.nameChosen = true;
    return false;
  }
  HoldReport(run.destination, written, true);
  run.earlier.push_back({run.destinationName, run.openWord});
  ChangeTextFile(run.destination, name, append);
  run.destinationName = std::move(name);
  run.openWord = std::move(openWord);
  run.changed = true;
  return true;
}

}  // namespace

bool WriteGameBatch(Console& console, SplitRun& run, const RunRequest& request) {
  if (!run.changed) {
    if (run.nameChosen)
      run.destinationName = std::move(run.nextName);
    else
      ChooseDestinationName(request, run.usedNames, run.destinationName);
    run.nameChosen = false;
    if (!OpenSplitDestination(console, run.destinationName, request.outputOption,
                              run.protectedFiles, run.destination, run.openWord)) {
      ReportEarlyStop(console, run.gamesWritten, "games", SourceName(request, 0));
      ConsoleExit(console, kExitFailure);
    }
  }
  run.changed = false;
  // The games are written as they are read: the batch is never held.
  WriteLineEnd(run.destination);
  ClearGames(run.games);
  ReadGameBatch(run, static_cast<int>(request.gamesPerFile));
  size_t written = GameCount(run.games);
  if (!run.endOfSource && ReadError(run.source) == 0 && WriterError(run.destination) == 0) {
    // The batch is whole, however the next destination is opened.
    NoteTextHolder(run.holders, run.destinationName, run.batchText, run.wholeGamesText, run.source);
    // The file before this one is closed by now, most often long since: its
    // completion line comes out before the next batch is read.
    SettleEarlierFiles(run.destination);
    if (!ReportClosedDestinations(console, run, request, false)) return false;
    if (ChangeDestination(console, run, request, written)) return true;
  }
  // The destinations before this one are reported first, or their failure,
  // as they would be had each been closed before the next was opened.
  if (!ReportClosedDestinations(console, run, request, true)) return false;
  ProtectOpenedFiles(run.protectedFiles, run.destination);  // all known now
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
  const std::string refusal(SourceRefusal(run.source));
  if (written && readError != 0)
    ReportDamagedHolders(console, run.holders,
                         {run.destinationName, run.batchText, run.wholeGamesText}, run.source,
                         SourceName(request, 0));
  CloseTextReader(run.source);
  if (!written) return false;  // reported with how far the run got
  if (readError != 0) {
    ReportReadFailure(console, SourceName(request, 0), readError,
                      "the games after it were not written", refusal);
    return false;
  }
  if (!request.quiet)
    WriteMessageLine(console, " Total games written: " + std::to_string(run.totalGames));
  return true;
}

}  // namespace

bool RunSplit(Console& console, const RunRequest& request) {
  SplitRun run;
  run.progress = request.progress;
  try {
    return Split(console, run, request);
  } catch (const std::bad_alloc&) {
    StopForWantOfMemory(console, run.destination, run.source);
  }
}
