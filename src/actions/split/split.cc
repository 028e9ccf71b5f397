#include "actions/split/split.h"

#include <string>

#include "actions/destination_naming.h"
#include "console/fatal_error.h"
#include "console/message_line.h"
#include "platform/console.h"

namespace {

// Read in pieces that stay in the processor's cache while their lines are
// scanned: measured faster than larger ones on big sources.
constexpr size_t kSourceBufferSize = 64 << 10;

}  // namespace

void OpenSplitSource(Console& console, SplitRun& run, const Settings& settings) {
  std::string name(View(settings.splitSource));
  if (OpenTextReader(run.source, name, kSourceBufferSize) != 0)
    FatalError(console, "could not open " + name);
  run.protectedFiles.sources.push_back(IdentityOfReader(run.source));
}

bool WriteGameBatch(Console& console, SplitRun& run, const Settings& settings) {
  ChooseDestinationName(settings, run.usedEntries, run.destinationName);
  if (!OpenSplitDestination(console, run.destinationName, settings.outputOption, run.protectedFiles,
                            run.destination, run.openWord)) {
    ReportEarlyStop(console, run.gamesWritten, "games", View(settings.splitSource));
    ConsoleExit(console, kExitFailure);
  }
  WriteLineEnd(run.destination);
  WriteText(run.destination, run.games.text);
  size_t written = GameCount(run.games);
  ClearGames(run.games);
  if (!CloseDestination(console, run.destination, run.destinationName)) {
    ReportEarlyStop(console, run.gamesWritten, "games", View(settings.splitSource));
    return false;
  }
  run.gamesWritten += written;
  ConsoleWrite(console, " Completed " + run.openWord + " " + std::to_string(written) +
                            " games to " + run.destinationName);
  ConsoleEndLine(console);
  return true;
}

bool RunSplit(Console& console, const Settings& settings) {
  SplitRun run;
  OpenSplitSource(console, run, settings);
  do {
    ReadGameBatch(run, settings.gamesPerFile);
    if (!WriteGameBatch(console, run, settings)) return false;
  } while (!run.endOfSource);
  int readError = run.source.error;
  CloseTextReader(run.source);
  if (readError != 0) {
    ReportReadFailure(console, View(settings.splitSource), readError,
                      "the games after it were not written");
    return false;
  }
  WriteMessageLine(console, " Total games written: " + std::to_string(run.totalGames));
  return true;
}
