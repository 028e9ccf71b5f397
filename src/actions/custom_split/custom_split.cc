#include "actions/custom_split/custom_split.h"

#include <string>

#include "actions/destination_naming.h"
#include "actions/destination_opening.h"
#include "actions/line_collection.h"
#include "actions/source_kind.h"
#include "console/message_line.h"

namespace {

// The state of one Custom Split run.
struct CustomSplitRun {
  int16_t usedEntries = 0;  // splitDestinations entries taken as names so far
  LineRun copy;             // source, destination, line table, names, signal, openWord
  ProtectedFiles protectedFiles;
};

// Opens the source; false when it cannot be opened or is not text, `refusal`
// then saying why it is not (before any destination is opened).
bool OpenPieceSource(CustomSplitRun& run, const Settings& settings, std::string& refusal) {
  run.copy.sourceName = View(settings.splitSource);
  if (OpenTextReader(run.copy.source, run.copy.sourceName) != 0) return false;
  refusal = NotTextRefusal(run.copy.sourceName, run.copy.source);
  if (!refusal.empty()) {
    CloseTextReader(run.copy.source);
    return false;
  }
  run.protectedFiles.sources.push_back(IdentityOfReader(run.copy.source));
  return true;
}

}  // namespace

bool RunCustomSplit(Console& console, const Settings& settings) {
  ConsoleEndLine(console);
  CustomSplitRun run;
  LineRun& copy = run.copy;
  copy.signalText = View(settings.signalString);
  std::string refusal;
  if (!OpenPieceSource(run, settings, refusal)) {
    WriteMessageLine(console,
                     refusal.empty() ? " Could not open " + copy.sourceName : " " + refusal);
    return false;
  }
  // Each destination is chosen and opened before its piece is read. The end
  // of the source is looked at only after a piece: a signal as the very last
  // line ends the run, one followed by empty lines gives one more, empty, piece.
  bool succeeded = true;
  do {
    ChooseDestinationName(settings, run.usedEntries, copy.destinationName);
    if (!OpenPieceDestination(console, copy.destinationName, settings.outputOption,
                              run.protectedFiles, copy.destination, copy.openWord)) {
      WriteMessageLine(console, " Could not open file " + copy.destinationName);
      ReportEarlyStop(console, copy.linesWritten, "lines", copy.sourceName);
      succeeded = false;
      break;
    }
    if (!CollectPieceLines(console, copy) || !FlushLineTable(console, copy)) {
      // The failure reported names the destination already.
      (void)CloseTextWriter(copy.destination);
      if (!copy.readFailed) ReportEarlyStop(console, copy.linesWritten, "lines", copy.sourceName);
      succeeded = false;
      break;
    }
    if (!CloseDestination(console, copy.destination, copy.destinationName)) {
      ReportEarlyStop(console, copy.linesWritten, "lines", copy.sourceName);
      succeeded = false;
      break;
    }
  } while (!copy.endOfSource);
  CloseTextReader(copy.source);
  return succeeded;
}
