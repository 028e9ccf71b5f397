// The command line: the program's parameters, split by the platform's rules.
// On POSIX each argument the shell passes is one parameter; on Windows the
// command line is split by the system's standard rules, so that quotes group
// a name with blanks into one parameter.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct CommandLine {
  std::vector<std::string> parameters;  // the program name not counted
};

// The command line the program was started with.
CommandLine ProgramCommandLine(int argc, char** argv);
// The given arguments as a command line; argv[0] is the program's name.
CommandLine MakeCommandLine(int argc, char** argv);
int ParameterCount(const CommandLine& line);
// The n-th parameter, from 1; empty when there is none.
std::string ParameterAt(const CommandLine& line, int n);
// True for the argument by which this platform's own programs are asked for
// their help: "/?" on Windows; there is none on POSIX.
bool IsPlatformHelpSwitch(std::string_view argument);
// True on Windows, whose users get a help text of their own: its paths, its
// README.txt and its exit codes in place of the manual page and the signals.
bool GivesWindowsHelp();
