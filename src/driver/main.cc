#include "driver/program.h"

int main(int argc, char** argv) {
  Console console = StandardConsole();
  RunProgram(console, MakeCommandLine(argc, argv));
}
