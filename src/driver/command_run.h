// A run from the command line: no screen, no settings file, no question.
#pragma once

#include "actions/run_request.h"
#include "platform/console.h"

// The console of a command-line run: its report lines go to standard error,
// it reads nothing and asks nothing.
Console CommandRunConsole();

// Runs the request on that console and ends the program: status 0 when it
// succeeded, 1 after a reported failure.
[[noreturn]] void RunCommandLine(Console& console, const RunRequest& request);
