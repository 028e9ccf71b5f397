// The command line's options, answered before anything else: help, version
// and usage errors end the program without reading or writing its settings
// or any file; otherwise the options give the run they ask for, or the
// screen's FILE.
#pragma once

#include <string>

#include "actions/run_request.h"
#include "platform/command_line.h"
#include "platform/console.h"

// What the options ask for, before anything is answered.
struct ParsedOptions {
  enum class Answer { kNone, kHelp, kVersion, kUnknownOption, kUsageError };
  Answer answer = Answer::kNone;
  std::string refused;  // kUnknownOption: the option; kUsageError: what is wrong
  // kNone: with one action option (--split, --custom-split, --combine) the
  // run `request` asks for, whole (a split without -o has its first name
  // derived from the source); without one the screen, given `parameters`.
  bool commandLineRun = false;
  RunRequest request;
  CommandLine parameters;
};

// Looks at the arguments in order. "--" ends the options: every argument
// after it is a parameter (a source, or the screen's FILE). Before it, "-"
// alone is a parameter and any other argument that begins with "-" is an
// option. The first unknown option, or the first misused value (a count or a
// signal out of range, a value missing), is the answer, whatever else the
// line holds; then -h, -?, --help and -V, --version (the first decides);
// then the misuse of the line as a whole: two actions, an option of a run
// (-o, -q, -f, -a, --signal) without an action, --overwrite with --append,
// a split without exactly one source, Combine without one, "-" twice.
ParsedOptions ParseOptions(const CommandLine& commandLine);

// ParseOptions, with its answer given: the usage text or the version on
// the console and status 0; an unknown option or a usage error told on
// standard error and status 2. A help or version text that cannot be written
// ends with status 1, told on standard error; a reader that went away ends
// it quietly with status 0. Returns only when there is no answer.
ParsedOptions AnswerOptions(Console& console, const CommandLine& commandLine);
