#pragma once

#include "platform/console.h"
#include "settings/settings.h"

// Runs the action on the accepted settings. False when it reported a failure.
bool RunSplit(Console& console, const Settings& settings);
