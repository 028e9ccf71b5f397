// The message window: a terminating message shown apart from the console
// dialogue, kept on screen until the user closes it.
#pragma once

#include <string_view>

#include "platform/console.h"

// Shows the message in a window of its own where the program's console has
// a desktop (Windows) and waits until it is closed; elsewhere, and for a
// console that is not the program's own, presents it on the console.
void PresentMessageWindow(Console& console, std::string_view message);

// The console presentation: the message framed in a box, then a wait for
// Enter (or the end of input).
void PresentMessageOnConsole(Console& console, std::string_view message);
