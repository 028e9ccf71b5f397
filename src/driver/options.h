// The two options, --help and --version, answered before anything else: the
// program then ends without reading or writing its settings.
#pragma once

#include "platform/command_line.h"
#include "platform/console.h"

// When an argument is exactly "--help" or "--version" (the first of them
// decides), writes the usage text or the name and version and ends the
// program with status 0. Returns when there is neither; every other argument
// is the program's parameter ("./--help" names a file called "--help").
void AnswerOption(Console& console, const CommandLine& commandLine);
