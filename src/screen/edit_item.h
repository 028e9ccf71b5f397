// The item command: a typed line that names an item of the settings screen
// by its number, optionally followed by its new value.
#pragma once

#include <string_view>

#include "platform/console.h"
#include "settings/settings.h"

// Changes one field of the record through its prompt or entry check, or
// writes " invalid entry". The line is in normal form: one or two words. An
// entry check may end the program.
void EditItem(Console& console, std::string_view itemLine, Settings& settings,
              bool& deleteHintPending);

// Writes the hint on deleting a list entry once: only while `deleteHintPending`
// is set, which it then clears.
void ShowDeleteHint(Console& console, bool& deleteHintPending);
