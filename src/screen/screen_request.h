// The screen's accepted settings as a run request: the record stays the
// file's format, the actions run on the request.
#pragma once

#include "actions/run_request.h"
#include "settings/settings.h"

// The request that runs exactly what the screen's run of `settings` runs:
// Combine's named sources in list order and its destination; the split's
// source and its list entries up to the first "+" (all ten when there is
// none), further names by the screen's rule; the games a file, the signal
// string and the output option as the record holds them (a byte no screen
// gives taken as the careful one, Overwrite (warn)).
RunRequest ScreenRunRequest(const Settings& settings);
