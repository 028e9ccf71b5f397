// The program: start-up, the settings loop, the run and the end.
#pragma once

#include "actions/run_request.h"
#include "platform/command_line.h"
#include "platform/console.h"
#include "settings/settings.h"

// Runs the whole program on the console; ends the process, never returns.
[[noreturn]] void RunProgram(Console& console, const CommandLine& commandLine);

// Runs the action the request names and gives whether it succeeded; a byte
// that names no action runs nothing.
bool RunRequestedAction(Console& console, const RunRequest& request);
// The same for the screen's accepted settings (see ScreenRunRequest).
bool RunChosenAction(Console& console, const Settings& settings);
