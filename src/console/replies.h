// Console replies and pauses: the bell, yes/no answers, waits and the end of
// the program.
#pragma once

#include <cstdint>

#include "platform/console.h"

// Fixes the console's geometry: its window at the screen's top left, 639 x 415
// pixels, with a screen buffer of 100 columns and 100 lines. A terminal has no
// counterpart, so it does nothing there.
void SetConsoleGeometry(Console& console);
// Ends the program at once with status 0.
[[noreturn]] void QuitProgram(Console& console);
void Beep(Console& console);
// Reads a reply (3 characters kept): "Y"/"y" first is yes, "Q"/"q" quits,
// anything else, the empty reply included, is no.
bool ReadYesNo(Console& console);
// Ends the line, writes " Press Enter to continue... " and discards one line.
void PressEnterToContinue(Console& console);
// Waits |tenths| tenths of a second by polling the time of day.
void Delay(int16_t tenths);
