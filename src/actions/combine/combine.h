#pragma once

#include "platform/console.h"
#include "settings/settings.h"

// Runs the action on the accepted settings. False when it reported a failure.
bool RunCombine(Console& console, const Settings& settings);
