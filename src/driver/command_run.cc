#include "driver/command_run.h"

#include "console/progress_line.h"
#include "driver/program.h"
#include "platform/raw_file.h"

namespace {

// The bytes of the named file, or kUnknownSize when it cannot be told.
uint64_t FileSize(const std::string& path) {
  RawFile file;
  uint64_t bytes = 0;
  if (RawOpen(path, RawOpenMode::kRead, file) != 0) return kUnknownSize;
  bool known = RawSize(file, bytes) == 0;
  (void)RawClose(file);
  return known ? bytes : kUnknownSize;
}

// What the run reads: Split's and Custom Split's one source, or the sum of
// Combine's; unknown when any of them is standard input or cannot be told.
uint64_t SourcesSize(const RunRequest& request) {
  const size_t count = request.action == kCombine ? request.sources.size() : 1;
  uint64_t total = 0;
  for (size_t i = 0; i < count && i < request.sources.size(); ++i) {
    if (static_cast<int>(i) == request.standardInputSource) return kUnknownSize;
    uint64_t size = FileSize(request.sources[i]);
    if (size == kUnknownSize) return kUnknownSize;
    total += size;
  }
  return total;
}

void ClearProgressHook(void* line) {
  ClearProgress(*static_cast<ProgressLine*>(line));
}

}  // namespace

Console CommandRunConsole() {
  Console console = StandardErrorConsole();
  console.asksNothing = true;
  return console;
}

void RunCommandLine(Console& console, const RunRequest& request) {
  // The progress line is shown only on a terminal and never with -q; every
  // line the run writes clears it first, through the console's hook.
  ProgressLine progress;
  RunRequest run = request;
  if (!request.quiet && console.outIsTerminal) {
    StartProgress(progress, console, SourcesSize(request),
                  request.action == kSplit ? "games" : "lines", ConsoleColumns(console));
    run.progress = &progress;
    console.beforeText = ClearProgressHook;
    console.beforeTextContext = &progress;
  }
  bool succeeded = RunRequestedAction(console, run);
  EndProgress(progress);
  console.beforeText = nullptr;
  ConsoleExit(console, succeeded ? kExitNormal : kExitFailure);
}
