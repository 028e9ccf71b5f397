// The fixed texts of the driver: the banner and the two help pages.
#pragma once

#include "platform/console.h"

void ShowBanner(Console& console);
// Clears the console, shows help page 1, waits for Enter, page 2, waits again.
void ShowHelp(Console& console);
