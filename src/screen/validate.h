// The test made before a run: no list entry may name the action's single
// file, and no two list entries may name one file.
#pragma once

#include <string>
#include <string_view>

#include "platform/console.h"
#include "settings/settings.h"

// True when the run may start; otherwise the bell and one refusal have been
// written. Two names are the same when they are equal but for the case of
// ASCII letters, or when both lead to one existing file (by its identity),
// so that a run can never write over its own source. No name may be the
// settings file at `settingsFilePath` (" NAME cannot be a source: it is the
// settings file", or "a destination"), also while that file does not exist:
// then the same last name in the same directory is it.
bool ValidateSettings(Console& console, const Settings& settings,
                      const std::string& settingsFilePath);

// The bell, an empty line and " Source and destination files cannot be the same".
void ReportSameFile(Console& console);

// True when both names are set and neither is the "as required" entry "+".
bool AreComparable(std::string_view a, std::string_view b);
