#include "platform/command_line.h"

CommandLine MakeCommandLine(int argc, char** argv) {
  return {argc > 1 ? argc - 1 : 0, argc > 1 ? argv + 1 : nullptr};
}

int ParameterCount(const CommandLine& line) {
  return line.count;
}

std::string ParameterAt(const CommandLine& line, int n) {
  if (n < 1 || n > line.count) return {};
  return line.values[n - 1];
}
