#include <new>

#include "console/message_line.h"
#include "driver/options.h"
#include "driver/program.h"
#include "platform/interruption.h"

int main(int argc, char** argv) {
  Console console = StandardConsole();
  try {
    // --help, --version and unknown options end here.
    CommandLine parameters = AnswerOptions(console, ProgramCommandLine(argc, argv));
    SecureStandardStreams(console);
    CatchInterruptions(console);
    RunProgram(console, parameters);
  } catch (const std::bad_alloc&) {
    // The only exception the program meets: memory ran out. The run stops
    // with a message rather than an abort; an action has named the
    // destinations it leaves incomplete first (StopForWantOfMemory).
    WriteMessageLine(console, " Not enough memory: the program ends here");
    ConsoleExit(console, kExitFailure);
  }
}
