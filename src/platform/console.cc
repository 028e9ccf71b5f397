#include "platform/console.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/characters.h"
#include "platform/console_system.h"

Console ScriptedConsole(std::string_view typed) {
  Console console;
  console.input = typed;
  console.inputEnded = true;
  return console;
}

void ConsoleWrite(Console& console, std::string_view text) {
  // A control character in a name could make the terminal act on it.
  if (HoldsControlCharacter(text))
    console.output.append(ShownText(text));
  else
    console.output.append(text);
}

void ConsoleWriteField(Console& console, char c, int width) {
  if (width > 1) console.output.append(width - 1, ' ');
  ConsoleWrite(console, std::string_view(&c, 1));
}

void ConsoleEndLine(Console& console) {
  console.output.append(console.lineEnd);
  ConsoleFlush(console);  // every finished line is on the screen at once
}

void ConsoleFlush(Console& console) {
  if (console.out == kNoConsoleHandle) return;
  if (!console.output.empty()) SystemConsoleWrite(console, console.output);
  console.output.clear();
}

// Reads more typed bytes into the input buffer; false when there are none.
static bool FillInput(Console& console) {
  if (console.inputEnded) return false;
  if (console.inputPos > 0) {
    console.input.erase(0, console.inputPos);
    console.inputPos = 0;
  }
  char chunk[4096];
  size_t n = console.in == kNoConsoleHandle ? 0 : SystemConsoleRead(console, chunk, sizeof chunk);
  if (n == 0) {
    console.inputEnded = true;
    return false;
  }
  console.input.append(chunk, n);
  return true;
}

bool ConsoleReadLine(Console& console, size_t maxChars, std::string& line) {
  ConsoleFlush(console);
  size_t scanned = 0;  // bytes after inputPos known to hold no line feed
  for (;;) {
    // Taken afresh on every pass: FillInput moves the unread bytes to the front.
    const size_t start = console.inputPos;
    const char* base = console.input.data();
    const void* nl =
        std::memchr(base + start + scanned, '\n', console.input.size() - start - scanned);
    if (nl == nullptr) {
      scanned = console.input.size() - start;
      if (FillInput(console)) continue;
      if (console.input.size() == console.inputPos) return false;  // no line left
    }
    // Without a line feed the rest of the input is the last line.
    const size_t from = console.inputPos;
    if (console.ctrlZEndsInput && console.input[from] == 26) {
      // Ctrl-Z first on a line typed at such a console: the input ends here.
      console.inputEnded = true;
      console.input.clear();
      console.inputPos = 0;
      return false;
    }
    size_t end = nl ? static_cast<const char*>(nl) - console.input.data() : console.input.size();
    size_t next = nl ? end + 1 : end;
    if (end > from && console.input[end - 1] == '\r') --end;
    line.assign(
        WholeCharacters(std::string_view(console.input).substr(from, end - from), maxChars));
    console.inputPos = next;
    return true;
  }
}

std::string ConsoleReadAnswer(Console& console, size_t maxChars) {
  std::string line;
  if (!ConsoleReadLine(console, maxChars, line)) ConsoleExit(console, kExitFailure);
  return line;
}

void ConsoleBell(Console& console) {
  console.output.push_back('\a');
  ConsoleFlush(console);
}

void ConsoleClear(Console& console) {
  if (console.outIsTerminal) SystemConsoleClear(console);
}

void ConsoleExit(Console& console, int status) {
  ConsoleFlush(console);
  RestoreConsoleWindowGeometry();
  std::exit(status);
}
