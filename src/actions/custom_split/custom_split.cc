#include "actions/custom_split/custom_split.h"

#include <new>
#include <string>

#include "actions/destination_naming.h"
#include "actions/destination_opening.h"
#include "actions/line_collection.h"
#include "actions/source_kind.h"
#include "console/message_line.h"

namespace {

// The state of one Custom Split run.
struct CustomSplitRun {
  size_t usedNames = 0;  // the request's destinations taken as names so far
  LineRun copy;          // source, destination, line table, names, signal, openWord
  ProtectedFiles protectedFiles;
};

// Opens the source; false when it cannot be opened, is not text or is a file
// of the console, `refusal` then saying why it is not read (before any
// destination is opened).
bool OpenPieceSource(Console& console, CustomSplitRun& run, const RunRequest& request,
                     std::string& refusal) {
  run.copy.sourceName = SourceName(request, 0);
  if ((request.standardInputSource == 0
           ? OpenStandardInputReader(run.copy.source)
           : OpenTextReader(run.copy.source, run.copy.sourceName)) != 0)
    return false;
  refusal = CheckSourceStart(run.copy.sourceName, run.copy.source);
  FileIdentity id = IdentityOfReader(run.copy.source);
  if (std::string_view what = ConsoleFileOf(console, id); refusal.empty() && !what.empty())
    refusal = run.copy.sourceName + " is not read: it is " + std::string(what);
  // A named source without its identity could not be kept from being a
  // destination: it is refused as one that cannot be opened. (A pipe on
  // standard input may have none.)
  const bool named = request.standardInputSource != 0;
  if (!refusal.empty() || (!id.exists && named)) {
    CloseTextReader(run.copy.source);
    return false;
  }
  run.protectedFiles.sources.push_back(id);
  return true;
}

// Opens `name` as the next piece's destination by the output option. False,
// with " Could not open file " and the name written, when it is refused or
// cannot be opened.
bool OpenPiece(Console& console, CustomSplitRun& run, const RunRequest& request,
               const std::string& name) {
  LineRun& copy = run.copy;
  copy.destinationName = name;
  if (OpenPieceDestination(console, name, request.outputOption, run.protectedFiles,
                           copy.destination, copy.openWord))
    return true;
  WriteMessageLine(console, " Could not open file " + name);
  return false;
}

// Reports the piece just gathered and closes its file.
bool FinishPiece(Console& console, LineRun& copy) {
  return FlushLineTable(console, copy) &&
         CloseDestination(console, copy.destination, copy.destinationName);
}

// Goes on from the piece just gathered to the next destination. Where its
// opening needs no word on the console, the piece's lines are left to reach
// their file while the next piece is read (see ChangePieceDestination);
// otherwise the piece is finished first, so that a question or a refusal
// stands where it would. False when the run is to stop: the failure is
// reported, the early stop is not.
bool NextPiece(Console& console, CustomSplitRun& run, const RunRequest& request) {
  LineRun& copy = run.copy;
  std::string name = copy.destinationName;
  ChooseDestinationName(request, run.usedNames, name);
  bool append = false;
  std::string openWord;
  // The files opened by changes whose opens are not known yet are not among
  // those the plan refuses: the writer refuses them itself (ChangeTextFile).
  if (PlanQuietPieceOpening(console, name, request.outputOption, run.protectedFiles, append,
                            openWord))
    return ChangePieceDestination(console, copy, name, append, openWord);
  if (!FlushLineTable(console, copy)) return false;
  ProtectOpenedFiles(run.protectedFiles, copy.destination);  // all known now
  if (!CloseDestination(console, copy.destination, copy.destinationName)) return false;
  return OpenPiece(console, run, request, name);
}

// The run itself, on the state RunCustomSplit keeps.
bool CustomSplit(Console& console, const RunRequest& request, CustomSplitRun& run) {
  LineRun& copy = run.copy;
  copy.signalText = request.signal;
  copy.quiet = request.quiet;
  copy.progress = request.progress;
  std::string refusal;
  if (!OpenPieceSource(console, run, request, refusal)) {
    WriteMessageLine(console,
                     refusal.empty() ? " Could not open " + copy.sourceName : " " + refusal);
    return false;
  }
  // Each destination is chosen and opened before its piece is read. The end
  // of the source is looked at only after a piece: a signal as the very last
  // line ends the run, one followed by empty lines gives one more, empty, piece.
  std::string first;
  ChooseDestinationName(request, run.usedNames, first);
  bool succeeded = OpenPiece(console, run, request, first);
  while (succeeded) {
    succeeded = CollectPieceLines(console, copy) &&
                (copy.endOfSource ? FinishPiece(console, copy) : NextPiece(console, run, request));
    if (copy.endOfSource) break;
  }
  if (!succeeded) {
    // The failure reported names the destination already.
    (void)CloseTextWriter(copy.destination);
    if (!copy.readFailed) ReportEarlyStop(console, copy.linesWritten, "lines", copy.sourceName);
  }
  CloseTextReader(copy.source);
  return succeeded;
}

}  // namespace

bool RunCustomSplit(Console& console, const RunRequest& request) {
  ConsoleEndLine(console);
  CustomSplitRun run;
  try {
    return CustomSplit(console, request, run);
  } catch (const std::bad_alloc&) {
    StopForWantOfMemory(console, run.copy.destination, run.copy.source);
  }
}
