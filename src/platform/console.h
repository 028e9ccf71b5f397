// The text console: every byte the program shows or reads passes through a
// Console. The program's console is standard input and output; a test builds
// one from a script of typed lines and reads back the exact bytes written.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The system's descriptor or handle of a console stream.
using ConsoleHandle = intptr_t;
inline constexpr ConsoleHandle kNoConsoleHandle = -1;

enum class ConsoleWrites { kAllWritten, kReaderGone, kFailed };

struct Console {
  ConsoleHandle in = kNoConsoleHandle;   // none: input comes only from `input`
  ConsoleHandle out = kNoConsoleHandle;  // none: output is kept in `output` and never written out
  bool standard = false;                 // the program's own console on the standard streams
  // A command-line run's: nothing is ever asked, and a terminating error is
  // one line and status 1 (see FatalError).
  bool asksNothing = false;
  bool inIsConsole = false;    // typed at an interactive console window (Windows)
  bool outIsTerminal = false;  // shown on a terminal or a console window
  // Typed at a console where a line that begins with Ctrl-Z (character 26)
  // is the end of input, as at a Windows console.
  bool ctrlZEndsInput = false;
  std::string_view lineEnd = "\n";  // what ends a line on this console
  // Bytes of the last read not yet taken as lines: at most one read's worth,
  // as a line is taken while it is read (a script's whole text in a test).
  std::string input;
  size_t inputPos = 0;
  bool inputEnded = false;
  bool inputStarted = false;  // a byte-order mark that begins the input was looked for
  std::string output;         // bytes written but not yet flushed (all of them without `out`)
  // The first write to `out` that failed, if any: the reader of a pipe went
  // away, or another failure, which `writeFailure` describes.
  ConsoleWrites writes = ConsoleWrites::kAllWritten;
  std::string writeFailure;
  // Called before any text, line end or bell is put out, and at ConsoleExit,
  // when set: a line kept up to date in place clears itself there, so that
  // nothing is ever written over it and no end leaves it standing. The
  // hook's own writes do not call it again.
  void (*beforeText)(void* context) = nullptr;
  void* beforeTextContext = nullptr;
};

// The program's console: standard input and output. A closed output does
// not end the program; what is written then is lost.
Console StandardConsole();

// Keeps every file of the run apart from the standard streams: one that is
// closed (descriptor 0, 1 or 2) or absent (a handle on Windows) is opened on
// the null device, so that no file opened later takes its place and receives
// console text. Called once, before any file is opened; --help and --version
// are answered before it, so their output into a closed stream fails.
void SecureStandardStreams(Console& console);

// A console that reads the given typed text and keeps everything written.
Console ScriptedConsole(std::string_view typed);

// The handle of standard error, where a test may send a console's output.
ConsoleHandle StandardErrorHandle();
// Standard error as a console of its own, for the few lines that do not
// belong on standard output (a refused option, a failed write).
Console StandardErrorConsole();

// Writes `text`, each control character in it (see IsControlCharacter) as
// "?": whatever a name holds, the terminal only shows it. Only the bell, the
// line end, the carriage return and the clearing reach the console as
// control characters.
void ConsoleWrite(Console& console, std::string_view text);
// Ends the line and flushes: a line is shown as soon as it is finished.
void ConsoleEndLine(Console& console);
void ConsoleFlush(Console& console);

// Reads one typed line, keeping at most `maxChars` bytes of it, whole
// characters only (the cut falls before the first that does not fit); the
// rest of the line is dropped as it is read, so a line of any length takes no
// more memory than what is kept. A line ends at line feed; a carriage return
// right before it is dropped. A UTF-8 byte-order mark that begins the input
// is no part of the first line. Flushes first, so the prompt is visible.
// Returns false once the input has ended.
bool ConsoleReadLine(Console& console, size_t maxChars, std::string& line);

// As ConsoleReadLine, but the end of input ends the program at once with
// exit status 1: no answer is ever made up for a user who is not there.
std::string ConsoleReadAnswer(Console& console, size_t maxChars);

// Writes and flushes the bell character.
void ConsoleBell(Console& console);
// Writes a carriage return (not flushed): what follows is written over the
// line from its first column, as a line kept up to date in place is.
void ConsoleCarriageReturn(Console& console);
// The columns of the terminal or console window the output is shown on; 0
// when it cannot tell (the output is none, or not a terminal or a window).
int ConsoleColumns(const Console& console);
// Clears the screen and homes the cursor; does nothing unless the output is
// a terminal or a console window.
void ConsoleClear(Console& console);

// Places the console's window at `left`, `top` (in pixels) with the size
// `width` x `height`, and gives it a screen buffer of `columns` x `lines`.
// Does nothing where the console has no such window or buffer. What it finds
// the first time is kept to be put back, also when Ctrl-C or Ctrl-Break ends
// the program.
void SetConsoleWindowGeometry(Console& console, int left, int top, int width, int height,
                              int columns, int lines);
// Puts back the window and buffer SetConsoleWindowGeometry found, with the
// cursor's line in view; lines the program's smaller buffer dropped stay
// lost. Does nothing when nothing was changed or it was put back already;
// safe on any thread. Every end of the program calls it (ConsoleExit does).
void RestoreConsoleWindowGeometry();

// The program's exit statuses: a normal end (also one the user asked for), an
// end after a reported failure or at the end of input, an unknown option, and
// an end through the message window (a POSIX parent sees its low 8 bits, 231).
inline constexpr int kExitNormal = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitMessageWindow = 999;

// Flushes what is pending, puts back the console window as it was found and
// ends the process with `status`.
[[noreturn]] void ConsoleExit(Console& console, int status);
