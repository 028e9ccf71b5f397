// The program's waits on the clock, where it waits for no answer. The
// program takes them from waits.cc; the build that the end-to-end tests
// start links shorter ones in their place, so that no test waits them out.
#pragma once

// How long, at an interruption, the console may take to accept the report,
// in milliseconds. A reader that has stopped for good (a full pipe nobody
// reads, a terminal held by Ctrl-S) loses the lines, rather than keep the
// program from ending.
extern const int kInterruptionConsoleWaitMs;

// The pause after " Run cancelled", in tenths of a second, so that the line
// can be read before a console window closes.
extern const int kCancelPauseTenths;
