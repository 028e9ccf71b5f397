// The test made before a run: no list entry may name the action's single
// file, and no two list entries may name one file.
#pragma once

#include <string_view>

#include "platform/console.h"
#include "settings/settings.h"

// True when the run may start; otherwise the bell and one refusal have been
// written. Two names are the same when they are equal but for the case of
// ASCII letters, or when both lead to one existing file (by its identity),
// so that a run can never write over its own source.
bool ValidateSettings(Console& console, const Settings& settings);

// The bell, an empty line and " Source and destination files cannot be the same".
void ReportSameFile(Console& console);

// True when both names are set and neither is the "as required" entry "+".
bool AreComparable(std::string_view a, std::string_view b);
