/*
 * Keeps the arguments after argv[0] in order and gives them out by number from 1, with the range
 * checked.
 */
#include "platform/command_line.h"

CommandLine MakeCommandLine(int argc, char** argv) {
  CommandLine line;
  for (int i = 1; i < argc; ++i) line.parameters.emplace_back(argv[i]);
  return line;
}

int ParameterCount(const CommandLine& line) {
  return static_cast<int>(line.parameters.size());
}

std::string ParameterAt(const CommandLine& line, int n) {
  if (n < 1 || n > ParameterCount(line)) return {};
  return line.parameters[n - 1];
}
