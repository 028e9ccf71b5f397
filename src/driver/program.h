// The program: start-up, the settings loop, the run and the end.
#pragma once

#include "platform/command_line.h"
#include "platform/console.h"

// Runs the whole program on the console; ends the process, never returns.
[[noreturn]] void RunProgram(Console& console, const CommandLine& commandLine);
