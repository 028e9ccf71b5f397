// What one run of an action is to do: a plain record of the action, its files
// and how it treats them, made from the screen's accepted settings
// (ScreenRunRequest) or from a command line. Names are whole: no length cut.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "settings/settings.h"

struct ProgressLine;

// An output option no settings record holds: a destination that exists is
// never touched; the run stops at it with a line telling which option to give.
inline constexpr uint8_t kRefuseExisting = 4;

// How the destinations after the named ones are named.
enum class NameRule : uint8_t {
  kScreen,    // NextDestinationName: two digits, then asterisks, then "~PXGm01.txt"
  kNumbered,  // NextNumberedName: the number grows as far as needed
};

struct RunRequest {
  ActionKind action = kSplit;
  // Combine's, in order (a name may come twice); Split and Custom Split read
  // the first.
  std::vector<std::string> sources;
  // The source at this index is standard input; -1: none.
  int standardInputSource = -1;
  // Combine writes to the first (or to standard output, below); Split and
  // Custom Split take them in order, then derive further names by `rule`
  // from the name before.
  std::vector<std::string> destinations;
  bool toStandardOutput = false;  // Combine's destination is standard output
  NameRule rule = NameRule::kScreen;
  int64_t gamesPerFile = 1;               // Split: 1 to 1000000000
  std::string signal = "<<";              // Custom Split's signal string, 1 to 9 characters
  uint8_t outputOption = kOverwriteWarn;  // an OutputOption, or kRefuseExisting
  // The completion lines (" Completed ...", " N lines written to ...") and
  // the total line are left out; every line of a failure or stop stays.
  bool quiet = false;
  // The command line's progress line on a terminal, which the run updates
  // as it reads; none (the screen's runs, -q): nothing is shown.
  ProgressLine* progress = nullptr;
};

// The most games a file a request may ask for.
inline constexpr int64_t kMostRequestGamesPerFile = 1000000000;

// How standard input and output are named in report lines.
inline constexpr const char* kStandardInputName = "standard input";
inline constexpr const char* kStandardOutputName = "standard output";

// The name report lines give source `index`.
inline std::string SourceName(const RunRequest& request, size_t index) {
  return static_cast<int>(index) == request.standardInputSource ? kStandardInputName
                                                                : request.sources[index];
}
