/*
 * Defines two wait lengths; the header's extern declarations give these constants external
 * linkage.
 */
#include "platform/waits.h"

const int kInterruptionConsoleWaitMs = 10000;
const int kCancelPauseTenths = 15;
