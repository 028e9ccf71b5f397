#include <new>

#include "console/message_line.h"
#include "driver/command_run.h"
#include "driver/options.h"
#include "driver/program.h"
#include "platform/interruption.h"

int main(int argc, char** argv) {
  Console console = StandardConsole();
  try {
    // --help, --version, unknown options and usage errors end here.
    ParsedOptions options = AnswerOptions(console, ProgramCommandLine(argc, argv));
    SecureStandardStreams(console);
    if (options.commandLineRun) {
      // Standard output is the data's: every line of the run goes to standard error.
      console = CommandRunConsole();
      CatchInterruptions(console);
      RunCommandLine(console, options.request);
    }
    CatchInterruptions(console);
    RunProgram(console, options.parameters);
  } catch (const std::bad_alloc&) {
    // The only exception the program meets: memory ran out. The run stops
    // with a message rather than an abort; an action has named the
    // destinations it leaves incomplete first (StopForWantOfMemory).
    WriteMessageLine(console, " Not enough memory: the program ends here");
    ConsoleExit(console, kExitFailure);
  }
}
