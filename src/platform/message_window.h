// The message window: a terminating message shown apart from the console
// dialogue, kept on screen until the user presses Enter.
#pragma once

#include <string_view>

#include "platform/console.h"

// Shows the message framed in a box and waits for Enter (or the end of input).
void PresentMessageWindow(Console& console, std::string_view message);
