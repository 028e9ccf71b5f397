// The command line: each argument the shell passes is one parameter.
#pragma once

#include <string>

struct CommandLine {
  int count = 0;            // parameters, the program name not counted
  char** values = nullptr;  // values[0] is the first parameter
};

CommandLine MakeCommandLine(int argc, char** argv);
int ParameterCount(const CommandLine& line);
// The n-th parameter, from 1; empty when there is none.
std::string ParameterAt(const CommandLine& line, int n);
