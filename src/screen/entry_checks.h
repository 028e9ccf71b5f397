// The checks every file name set on the settings screen passes: the user
// edits the name in the underwrite editor until it passes its test, excludes
// it, or ends the program. The name "*" means excluded and is left to the caller.
#pragma once

#include <string>
#include <string_view>

#include "platform/console.h"

// On return `name` names an existing file, or is "*". An empty name accepted
// in the editor is excluded ("*") without a question.
void CheckSourceEntry(Console& console, std::string_view label, std::string& name);

// On return `name` names a file that exists (after a warning) or can be
// created, or is "*".
void CheckDestinationEntry(Console& console, std::string_view label, std::string& name);
