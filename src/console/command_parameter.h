// The program's single command-line parameter and the directory it names.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/command_line.h"
#include "platform/console.h"

// False when there is no parameter; the one parameter otherwise. More than
// one, or one longer than `capacity` bytes (the most a name can hold), ends
// the program.
bool GetSingleParameter(Console& console, const CommandLine& commandLine, std::string& parameter,
                        size_t capacity);
// The path up to and including its last directory separator (127 characters
// kept); empty when it has none.
std::string DirectoryPart(std::string_view path);
