// The command line's options, answered before anything else: the program
// then ends without reading or writing its settings.
#pragma once

#include "platform/command_line.h"
#include "platform/console.h"

// Looks at the arguments in order. "--" ends the options: every argument
// after it is a parameter. Before it, "-" alone is a parameter and any other
// argument that begins with "-" is an option: -h, -? and --help write the
// usage text, -V and --version the name, version and licence, and the
// program ends with status 0 (the first of them decides); any other option
// is unknown and ends the program with status 2, told on standard error,
// whatever else the line holds. A help or version text that cannot be
// written ends with status 1, told on standard error; a reader that went
// away ends it quietly with status 0. Returns the parameters otherwise.
CommandLine AnswerOptions(Console& console, const CommandLine& commandLine);
