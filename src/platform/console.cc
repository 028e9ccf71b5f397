#include "platform/console.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "platform/characters.h"
#include "platform/console_system.h"

Console ScriptedConsole(std::string_view typed) {
  Console console;
  console.input = typed;
  console.inputEnded = true;
  return console;
}

namespace {

void BeforeText(Console& console) {
  if (console.beforeText == nullptr) return;
  auto hook = console.beforeText;
  console.beforeText = nullptr;
  hook(console.beforeTextContext);
  console.beforeText = hook;
}

}  // namespace

void ConsoleWrite(Console& console, std::string_view text) {
  BeforeText(console);
  // A control character in a name could make the terminal act on it.
  if (HoldsControlCharacter(text))
    console.output.append(ShownText(text));
  else
    console.output.append(text);
}

void ConsoleEndLine(Console& console) {
  BeforeText(console);
  console.output.append(console.lineEnd);
  ConsoleFlush(console);  // every finished line is on the screen at once
}

void ConsoleFlush(Console& console) {
  if (console.out == kNoConsoleHandle) return;
  if (!console.output.empty()) SystemConsoleWrite(console, console.output);
  console.output.clear();
}

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Reads more typed bytes after the unread ones; false when there are none.
bool FillInput(Console& console) {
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

// Drops a UTF-8 byte-order mark that begins the input, also one whose bytes
// come in more than one read. Reads on only while what came is the start of
// one, so it waits for nothing the first line would not wait for.
void SkipByteOrderMark(Console& console) {
  console.inputStarted = true;
  for (;;) {
    std::string_view unread = std::string_view(console.input).substr(console.inputPos);
    if (unread.size() >= kByteOrderMark.size()) {
      if (unread.starts_with(kByteOrderMark)) console.inputPos += kByteOrderMark.size();
      return;
    }
    if (!kByteOrderMark.starts_with(unread) || !FillInput(console)) return;
  }
}

}  // namespace

bool ConsoleReadLine(Console& console, size_t maxChars, std::string& line) {
  ConsoleFlush(console);
  if (!console.inputStarted) SkipByteOrderMark(console);
  // Whether the cut keeps a character that begins among the first maxChars
  // bytes depends on at most three bytes after them; the rest is dropped.
  const size_t hold = maxChars + std::min<size_t>(3, SIZE_MAX - maxChars);
  std::string kept;
  bool begun = false;  // a byte of the line has come
  bool cut = false;    // bytes of the line were dropped
  for (;;) {
    if (console.inputPos == console.input.size() && !FillInput(console)) {
      if (!begun) return false;  // no line left
      break;                     // without a line feed the rest of the input is the last line
    }
    if (!begun) {
      begun = true;
      if (console.ctrlZEndsInput && console.input[console.inputPos] == 26) {
        // Ctrl-Z first on a line typed at such a console: the input ends here.
        console.inputEnded = true;
        console.input.clear();
        console.inputPos = 0;
        return false;
      }
    }
    const std::string_view unread = std::string_view(console.input).substr(console.inputPos);
    const size_t length = std::min(unread.find('\n'), unread.size());
    const size_t take = std::min(length, hold - kept.size());
    kept.append(unread.substr(0, take));
    cut = cut || take < length;
    console.inputPos += length;
    if (length < unread.size()) {
      ++console.inputPos;  // the line feed
      break;
    }
  }
  if (!cut && !kept.empty() && kept.back() == '\r') kept.pop_back();
  line.assign(WholeCharacters(kept, maxChars));
  return true;
}

std::string ConsoleReadAnswer(Console& console, size_t maxChars) {
  std::string line;
  if (!ConsoleReadLine(console, maxChars, line)) ConsoleExit(console, kExitFailure);
  return line;
}

void ConsoleBell(Console& console) {
  BeforeText(console);
  console.output.push_back('\a');
  ConsoleFlush(console);
}

void ConsoleCarriageReturn(Console& console) {
  console.output.push_back('\r');
}

void ConsoleClear(Console& console) {
  if (console.outIsTerminal) SystemConsoleClear(console);
}

void ConsoleExit(Console& console, int status) {
  BeforeText(console);  // a line kept in place is cleared, however the run ends
  ConsoleFlush(console);
  RestoreConsoleWindowGeometry();
  std::exit(status);
}
