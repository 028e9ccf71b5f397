#include <new>

#include "driver/program.h"

int main(int argc, char** argv) {
  Console console = StandardConsole();
  try {
    RunProgram(console, ProgramCommandLine(argc, argv));
  } catch (const std::bad_alloc&) {
    // The only exception the program meets: memory ran out. The run stops
    // with a message rather than an abort.
    ConsoleEndLine(console);
    ConsoleWrite(console, " Not enough memory: the program ends here");
    ConsoleEndLine(console);
    ConsoleExit(console, 1);
  }
}
