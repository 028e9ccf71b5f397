// Runs one dialogue case through the real program in fresh scratch
// directories and judges the run by what must hold for every dialogue:
//   - it ends by itself within the time limit, without a signal or a
//     sanitizer report, with exit status 0, 1 or 231;
//   - when " Beginning..." was never shown, no file in the working directory
//     was made, changed or removed;
//   - no source that the accepted settings name changed;
//   - an existing file changed by the run: was asked about first when the
//     accepted output option warns, and still begins with its old text when
//     the option appends; no existing file disappears;
//   - Split runs with the number of games per file that the screen showed, a
//     number the settings screen accepts;
//   - nothing appeared or changed outside the working directory.
#pragma once

#include <optional>
#include <string>

#include "dialogue_fuzz/case.h"
#include "runner/process.h"

struct CheckSetup {
  std::string binary;
  std::string base;       // where the scratch directories are made
  double timeLimit = 10;  // seconds per run
  bool dropRoot = true;   // started as root: the program runs as "nobody" where it can
  size_t addressSpaceMiB = 0;
};

struct Verdict {
  std::string kind;    // empty when every promise held; otherwise a short name
  std::string detail;  // what was seen
  bool ok() const { return kind.empty(); }
};

struct CaseOutcome {
  ProgramRun run;
  Verdict verdict;
  // The settings file as the run left it, when " Beginning..." was shown.
  std::optional<std::string> savedSettings;
};

CaseOutcome RunCase(const DialogueCase& c, const CheckSetup& setup);

// Where the program keeps its settings for these arguments, relative to its
// working directory and without "." components ("./x.pgn" gives
// "Parvex.INI"); empty when it never reads them (more than one argument).
std::string SettingsPathFor(const std::vector<std::string>& args);
