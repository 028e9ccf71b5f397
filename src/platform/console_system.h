// The system's side of the console, beneath the portable line handling of
// console.cc: one implementation for each platform.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/console.h"
#include "platform/waits.h"

// Writes `bytes` to the console's output; what cannot be written is lost.
void SystemConsoleWrite(Console& console, std::string_view bytes);
#if defined(_WIN32)
// From now on only the calling thread writes to any console: another
// thread's write waits for the end of the process. Waits for a write under
// way to end first. For the handler of Ctrl-C, which runs beside the
// program's own thread, so that its lines come whole and last.
void HoldConsoleWrites();
#endif
// Reads what was typed into `buffer`; gives 0 once the input has ended.
size_t SystemConsoleRead(Console& console, char* buffer, size_t size);
// Clears the console's screen and homes the cursor (the output is a terminal).
void SystemConsoleClear(Console& console);
