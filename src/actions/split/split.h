// Split: cuts one file of chess games into destinations of `gamesPerFile`
// games each, the last holding the rest.
#pragma once

#include "actions/game_reading.h"
#include "actions/run_request.h"
#include "platform/console.h"

// Runs the action the request asks for. False when it reported a failure
// (a destination that did not take its data, a source that could not be read
// to its end); the program then ends with status 1.
bool RunSplit(Console& console, const RunRequest& request);

// Opens the request's source (standard input when it says so) and protects it from being a
// destination; a source that cannot be opened ("could not open " and the name), is not text or is a
// file of the console (see ConsoleFileOf) ends the program.
void OpenSplitSource(Console& console, SplitRun& run, const RunRequest& request);

// Chooses and opens the next destination, writes one empty line, reads the
// next batch of games into it and reports " Completed ..." (unless quiet). False,
// with the failure and how far the run got reported and no completion line,
// when the destination did not take all its data. A destination that is
// refused or cannot be opened ends the program (status 1) after those lines.
bool WriteGameBatch(Console& console, SplitRun& run, const RunRequest& request);
