#include "driver/options.h"
#include "driver/program.h"

int main(int argc, char** argv) {
  Console console = StandardConsole();
  CommandLine commandLine = MakeCommandLine(argc, argv);
  AnswerOption(console, commandLine);  // --help and --version end here
  RunProgram(console, commandLine);
}
