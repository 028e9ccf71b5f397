// A message on a line of its own, as the program writes its refusals,
// reports and warnings.
#pragma once

#include <string_view>

#include "platform/console.h"

enum class Bell { kSilent, kSound };

// Writes an empty line, then `text` on a line of its own; with Bell::kSound
// the bell sounds first.
void WriteMessageLine(Console& console, std::string_view text, Bell bell = Bell::kSilent);
