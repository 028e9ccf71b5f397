// The command line on Windows: split by the system's standard rules, so that
// quotes group a name with blanks into one parameter. The C runtime's own
// split of argv is not used: it gives the names in the local code page.
#include "platform/command_line.h"

#include "platform/win/windows_system.h"

CommandLine ProgramCommandLine(int, char**) {
  CommandLine line;
  int count = 0;
  LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  if (arguments == nullptr) return line;
  for (int i = 1; i < count; ++i) line.parameters.push_back(Utf8Text(arguments[i]));
  LocalFree(arguments);
  return line;
}

bool IsPlatformHelpSwitch(std::string_view argument) {
  return argument == "/?";
}

bool GivesWindowsHelp() {
  return true;
}
