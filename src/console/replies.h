// Console replies and pauses: the bell, yes/no answers, waits, the end of
// the program and the single command-line parameter.
#pragma once

#include <string>
#include <string_view>

#include "platform/command_line.h"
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
// False when there is no parameter; the one parameter otherwise. More than
// one, or one longer than a name can be (63 bytes), ends the program.
bool GetSingleParameter(Console& console, const CommandLine& commandLine, std::string& parameter);
// The path up to and including its last directory separator (127 characters
// kept); empty when it has none.
std::string DirectoryPart(std::string_view path);
