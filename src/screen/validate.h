// The test made before a run: no list entry may name the action's single
// file, and no two list entries may name one file.
#pragma once

#include "platform/console.h"
#include "settings/settings.h"

// True when the run may start; otherwise one refusal has been written.
bool ValidateSettings(Console& console, const Settings& settings);
