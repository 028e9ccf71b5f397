#include "driver/command_run.h"

#include "driver/program.h"

Console CommandRunConsole() {
  Console console = StandardErrorConsole();
  console.asksNothing = true;
  return console;
}

void RunCommandLine(Console& console, const RunRequest& request) {
  bool succeeded = RunRequestedAction(console, request);
  ConsoleExit(console, succeeded ? kExitNormal : kExitFailure);
}
