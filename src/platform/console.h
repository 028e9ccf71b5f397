// The text console: every byte the program shows or reads passes through a
// Console. The program's console is standard input and output; a test builds
// one from a script of typed lines and reads back the exact bytes written.
#pragma once

#include <string>
#include <string_view>

struct Console {
  int inFd = 0;   // -1: no descriptor, input comes only from `input`
  int outFd = 1;  // -1: output is kept in `output` and never written out
  bool outIsTerminal = false;
  std::string input;  // bytes read but not yet taken as lines
  size_t inputPos = 0;
  bool inputEnded = false;
  std::string output;  // bytes written but not yet flushed (all of them when outFd is -1)
};

// The program's console: standard input and output. A closed output pipe
// does not end the program; what is written then is lost.
Console StandardConsole();

// A console that reads the given typed text and keeps everything written.
Console ScriptedConsole(std::string_view typed);

void ConsoleWrite(Console& console, std::string_view text);
// Writes `c` in a field of `width` characters: width - 1 blanks, then c.
void ConsoleWriteField(Console& console, char c, int width);
// Ends the line and flushes: a line is shown as soon as it is finished.
void ConsoleEndLine(Console& console);
void ConsoleFlush(Console& console);

// Reads one typed line, keeping at most `maxChars` characters of it. A line
// ends at line feed; a carriage return right before it is dropped. Flushes
// first, so the prompt is visible. Returns false once the input has ended.
bool ConsoleReadLine(Console& console, size_t maxChars, std::string& line);

// As ConsoleReadLine, but the end of input ends the program at once with
// exit status 1: no answer is ever made up for a user who is not there.
std::string ConsoleReadAnswer(Console& console, size_t maxChars);

// Writes and flushes the bell character.
void ConsoleBell(Console& console);
// Clears the screen and homes the cursor; does nothing unless the output is a terminal.
void ConsoleClear(Console& console);

// The program's exit statuses: a normal end (also one the user asked for), an
// end after a reported failure or at the end of input, and an end through the
// message window (a POSIX parent sees its low 8 bits, 231).
inline constexpr int kExitNormal = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitMessageWindow = 999;

// Flushes what is pending and ends the process with `status`.
[[noreturn]] void ConsoleExit(Console& console, int status);
