// The command line on POSIX: each argument the shell passes is one parameter.
#include "platform/command_line.h"

CommandLine ProgramCommandLine(int argc, char** argv) {
  return MakeCommandLine(argc, argv);
}

bool IsPlatformHelpSwitch(std::string_view) {
  return false;
}

bool GivesWindowsHelp() {
  return false;
}
