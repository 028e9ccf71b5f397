// The waits of the program the end-to-end tests start: short, but far
// longer than a console that takes the lines needs, and a pause that still
// passes through the waiting code.
#include "platform/waits.h"

const int kInterruptionConsoleWaitMs = 2000;
const int kCancelPauseTenths = 1;
