#pragma once

#include "actions/run_request.h"
#include "platform/console.h"

// Runs the action the request asks for. False when it reported a failure.
bool RunCombine(Console& console, const RunRequest& request);
