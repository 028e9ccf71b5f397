// Runs Combine or Custom Split on settings given on the command line, so that
// the benchmark can time the actions on inputs the default settings do not name:
//   run_action combine DESTINATION SOURCE...       (up to ten sources)
//   run_action custom_split SOURCE SIGNAL DESTINATION
// Destinations are overwritten without a question; Custom Split names the
// further pieces after DESTINATION. Exit status 1 when the action reported a failure.
#include <cstdio>
#include <string>

#include "actions/combine/combine.h"
#include "actions/custom_split/custom_split.h"
#include "settings/settings.h"

int main(int argc, char** argv) {
  Settings settings;
  SetDefaultSettings(settings);
  settings.outputOption = kOverwriteNoWarning;
  for (FileName& entry : settings.combineSources) Assign(entry, "");
  for (FileName& entry : settings.splitDestinations) Assign(entry, "");
  std::string action = argc > 1 ? argv[1] : "";
  bool ok = false;
  Console console = StandardConsole();
  if (action == "combine" && argc >= 4 && argc <= 13) {
    settings.action = kCombine;
    Assign(settings.combineDestination, argv[2]);
    for (int i = 3; i < argc; ++i) Assign(settings.combineSources[i - 3], argv[i]);
    CompactSettings(settings);
    ok = RunCombine(console, settings);
  } else if (action == "custom_split" && argc == 5) {
    settings.action = kCustomSplit;
    Assign(settings.splitSource, argv[2]);
    Assign(settings.signalString, argv[3]);
    Assign(settings.splitDestinations[0], argv[4]);
    Assign(settings.splitDestinations[1], kAsRequired);
    CompactSettings(settings);
    ok = RunCustomSplit(console, settings);
  } else {
    std::fputs("usage: run_action combine DEST SRC... | custom_split SRC SIGNAL DEST\n", stderr);
    return 2;
  }
  ConsoleFlush(console);
  return ok ? 0 : 1;
}
