/*
 * Copies the settings record into a run request, sorting its file names into sources and
 * destinations by the action.
 */
#include "screen/screen_request.h"

RunRequest ScreenRunRequest(const Settings& settings) {
  RunRequest request;
  // A byte no action has is kept: it runs nothing.
  request.action = static_cast<ActionKind>(settings.action);
  request.outputOption =
      settings.outputOption <= kAppendWarn ? settings.outputOption : uint8_t{kOverwriteWarn};
  request.gamesPerFile = settings.gamesPerFile;
  request.signal = View(settings.signalString);
  request.rule = NameRule::kScreen;
  // Any action but Combine, even an unknown one, is filled in as a split.
  if (settings.action == kCombine) {
    for (const FileName& entry : settings.combineSources)
      if (!View(entry).empty()) request.sources.emplace_back(View(entry));
    request.destinations.emplace_back(View(settings.combineDestination));
    return request;
  }
  request.sources.emplace_back(View(settings.splitSource));
  for (const FileName& entry : settings.splitDestinations) {
    // The "+" itself is not passed on: "a", "b", "+", "c" gives two destinations.
    if (View(entry) == kAsRequired) break;
    request.destinations.emplace_back(View(entry));
  }
  return request;
}
