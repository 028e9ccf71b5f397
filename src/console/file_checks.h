// Tests made on a file name before it is used, the whole name as given. A
// name that is empty or begins with a blank or "*" is not a file name at all
// and ends the program.
#pragma once

#include <string_view>

#include "platform/console.h"

// True when the name is a file name by the rule above: the tests below do
// not end the program for it.
bool UsableFileName(std::string_view name);
// Ends the program, as the tests below do, when the name is not usable.
void RequireUsableName(Console& console, std::string_view name);

// True when at least one ordinary file matches the name ("?" and "*" after
// the first character are wildcards). Directories and hidden files never match.
// Asked about destinations, where a pattern that matches counts as existing.
bool FileExists(Console& console, std::string_view name);

// True when the name, taken literally (no wildcards), is an ordinary file:
// the check for a source, which the run opens by exactly that name.
bool SourceFileExists(Console& console, std::string_view name);

// True when the file exists (existed is then true) or a file of that name
// can be created; the probe it creates is removed again.
bool CanCreateFile(Console& console, std::string_view name, bool& existed);
