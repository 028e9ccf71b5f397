// The item command: a typed line that names an item of the settings screen,
// optionally followed by its new value.
#pragma once

#include <string_view>

#include "platform/console.h"
#include "settings/settings.h"

// Changes one field of the record, or writes " invalid entry".
void EditItem(Console& console, std::string_view itemLine, Settings& settings,
              bool& deleteHintPending);
