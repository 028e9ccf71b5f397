// The program: start-up, the settings loop, the run and the end.
#pragma once

#include "platform/command_line.h"
#include "platform/console.h"
#include "settings/settings.h"

// Runs the whole program on the console; ends the process, never returns.
[[noreturn]] void RunProgram(Console& console, const CommandLine& commandLine);

// Runs the action the settings name and gives whether it succeeded; a byte
// that names no action runs nothing.
bool RunChosenAction(Console& console, const Settings& settings);
