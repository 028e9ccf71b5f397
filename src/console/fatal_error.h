// Terminating errors: the program cannot go on and ends here.
#pragma once

#include <string_view>

#include "platform/console.h"

// Shows "Terminating Error: " and the message, waits at "Press Enter to
// Halt...". An empty reply ends the program with status 1; any other reply
// shows the message window as well (status 999). On a console that asks
// nothing, that line alone (the message whole) and status 1.
[[noreturn]] void FatalError(Console& console, std::string_view message);

// Returns when `resultCode` is 0; otherwise shows the place and the code in
// the message window and ends the program (status 999).
void ReportIoError(Console& console, int place, int resultCode);

// Shows the message in the message window, waits, and ends with status 999;
// on a console that asks nothing, as FatalError.
[[noreturn]] void ShowMessageWindow(Console& console, std::string_view message);
