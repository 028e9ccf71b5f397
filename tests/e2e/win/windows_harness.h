// What the Windows parts of the harness share with the Windows-only tests.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <string>

// Reads what `process` writes to `pipe` until it has ended and nothing more
// is waiting. Not until the pipe closes: a process the program started (the
// desktop's, under wine) may hold the pipe open for long after.
std::string ReadOutputUntilExit(HANDLE pipe, HANDLE process);
