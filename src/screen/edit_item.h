// The item command: a typed line that names an item of the settings screen
// by its number, optionally followed by its new value.
#pragma once

#include <string>
#include <string_view>

#include "platform/console.h"
#include "settings/settings.h"

// Changes one field of the record through its prompt or entry check, or
// writes " invalid entry". The line is in normal form: one or two words. An
// entry check may end the program.
void EditItem(Console& console, std::string_view itemLine, Settings& settings,
              bool& deleteHintPending);

// The item line as typed, cut to the kTypedLineChars bytes it keeps; before the cut, a
// last word in quotes after the item number loses them where no name can
// hold one (`5 "C:\games\a.pgn"`, as Windows copies a path).
std::string TypedItemLine(std::string_view typed);

// Writes the hint on deleting a list entry once: only while `deleteHintPending`
// is set, which it then clears.
void ShowDeleteHint(Console& console, bool& deleteHintPending);
