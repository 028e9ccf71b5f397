// The console on Windows: the standard handles, read and written as bytes.
// A console window is read and written in UTF-16 and converted, so that the
// program's text is UTF-8 everywhere; a redirected stream passes its bytes
// unchanged. Lines end with carriage return and line feed.
#include "platform/console.h"

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>

#include "platform/console_system.h"
#include "platform/win/windows_system.h"

namespace {

HANDLE Handle(ConsoleHandle handle) {
  return reinterpret_cast<HANDLE>(handle);
}

// A standard handle; a missing one is the null handle, on which every read
// and write fails, rather than "no handle", which keeps the output.
ConsoleHandle StandardHandle(DWORD which) {
  HANDLE handle = GetStdHandle(which);
  return handle == INVALID_HANDLE_VALUE ? 0 : reinterpret_cast<ConsoleHandle>(handle);
}

bool IsConsoleWindow(ConsoleHandle handle) {
  DWORD mode;
  return GetConsoleMode(Handle(handle), &mode) != 0;
}

// Notes the first failed write: a pipe whose reader went away, or another
// failure, described as the system describes `code`.
void NoteWriteFailure(Console& console, DWORD code) {
  if (console.writes != ConsoleWrites::kAllWritten) return;
  console.writes = code == ERROR_BROKEN_PIPE || code == ERROR_NO_DATA ? ConsoleWrites::kReaderGone
                                                                      : ConsoleWrites::kFailed;
  wchar_t* text = nullptr;
  DWORD size = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
  std::string described = size > 0 ? Utf8Text(std::wstring_view(text, size)) : "";
  if (text != nullptr) LocalFree(text);
  while (!described.empty() && (described.back() == '\n' || described.back() == '\r' ||
                                described.back() == ' ' || described.back() == '.'))
    described.pop_back();
  console.writeFailure = described.empty() ? "error " + std::to_string(code) : described;
}

// Taken for each write, so that one thread's text is never broken into by
// another's; held for good by HoldConsoleWrites. Re-entrant, as the thread
// that holds it writes on.
struct WriteLock {
  CRITICAL_SECTION section;
  WriteLock() { InitializeCriticalSection(&section); }
} writeLock;

// The high half of a UTF-16 pair whose low half is still to be read.
wchar_t pendingHighHalf = 0;

// The console window as SetConsoleWindowGeometry found it: its place and
// size in pixels, its size in character cells, and the screen buffer's
// columns and lines. Kept here, where the handler of Ctrl-C can reach it;
// written once, before that handler is installed.
struct {
  bool kept = false;
  HANDLE out = nullptr;
  bool placed = false;  // the console has a window whose place was taken
  int left = 0, top = 0, width = 0, height = 0;
  int windowColumns = 0, windowLines = 0;
  int columns = 0, lines = 0;
} found;
// Set while the geometry found is still to be put back; whoever clears it
// puts it back, so that it happens once.
std::atomic<bool> restorePending{false};

// Ctrl-C and Ctrl-Break end the program on a thread the system starts: the
// window is put back first, while the program's own thread writes nothing,
// then the next handler (or the system's) ends it.
BOOL WINAPI RestoreOnInterruption(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  // A console that takes nothing for kInterruptionConsoleWaitMs gets its window back all the same.
  bool held = false;
  for (int waited = 0;
       waited < kInterruptionConsoleWaitMs && !(held = TryEnterCriticalSection(&writeLock.section));
       waited += 10)
    Sleep(10);
  RestoreConsoleWindowGeometry();
  if (held) LeaveCriticalSection(&writeLock.section);
  return FALSE;
}

}  // namespace

Console StandardConsole() {
  // Nothing goes through the C runtime's streams, but none of them may turn
  // line ends or character 26 into anything else either.
  for (FILE* stream : {stdin, stdout, stderr}) _setmode(_fileno(stream), _O_BINARY);
  Console console;
  console.in = StandardHandle(STD_INPUT_HANDLE);
  console.out = StandardHandle(STD_OUTPUT_HANDLE);
  console.standard = true;
  console.inIsConsole = IsConsoleWindow(console.in);
  console.outIsTerminal = IsConsoleWindow(console.out);
  console.ctrlZEndsInput = console.inIsConsole;
  console.lineEnd = "\r\n";
  return console;
}

void SecureStandardStreams(Console& console) {
  // A handle the process was started with but does not hold (absent, or a
  // number that names nothing here) could be given to a file opened later:
  // it is replaced by one on the null device, where writes vanish.
  for (DWORD which : {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
    HANDLE handle = GetStdHandle(which);
    DWORD flags = 0;
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE && GetHandleInformation(handle, &flags))
      continue;
    HANDLE null =
        CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (null == INVALID_HANDLE_VALUE || !SetStdHandle(which, null)) continue;
    if (which == STD_INPUT_HANDLE) {
      console.in = reinterpret_cast<ConsoleHandle>(null);
      console.inIsConsole = console.ctrlZEndsInput = false;
    } else if (which == STD_OUTPUT_HANDLE) {
      console.out = reinterpret_cast<ConsoleHandle>(null);
      console.outIsTerminal = false;
    }
  }
}

ConsoleHandle StandardErrorHandle() {
  return StandardHandle(STD_ERROR_HANDLE);
}

Console StandardErrorConsole() {
  Console console;
  console.out = StandardErrorHandle();
  console.standard = true;
  console.outIsTerminal = IsConsoleWindow(console.out);
  console.lineEnd = "\r\n";
  return console;
}

int ConsoleColumns(const Console& console) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (console.out == kNoConsoleHandle || !GetConsoleScreenBufferInfo(Handle(console.out), &info))
    return 0;
  // The window's columns: a line as wide as the buffer may stand partly out of view.
  return info.srWindow.Right - info.srWindow.Left + 1;
}

void HoldConsoleWrites() {
  EnterCriticalSection(&writeLock.section);
}

namespace {

void WriteWhole(Console& console, std::string_view bytes) {
  HANDLE out = Handle(console.out);
  if (console.outIsTerminal) {
    std::wstring text = WideText(bytes);
    for (size_t done = 0; done < text.size();) {
      DWORD wrote = 0;
      DWORD size = static_cast<DWORD>(std::min<size_t>(text.size() - done, 1 << 14));
      if (!WriteConsoleW(out, text.data() + done, size, &wrote, nullptr) || wrote == 0) {
        NoteWriteFailure(console, GetLastError());
        return;
      }
      done += wrote;
    }
    return;
  }
  for (size_t done = 0; done < bytes.size();) {
    DWORD wrote = 0;
    DWORD size = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1 << 20));
    // The console is gone when this fails; nothing else can show the text.
    if (!WriteFile(out, bytes.data() + done, size, &wrote, nullptr) || wrote == 0) {
      NoteWriteFailure(console, GetLastError());
      return;
    }
    done += wrote;
  }
}

}  // namespace

void SystemConsoleWrite(Console& console, std::string_view bytes) {
  EnterCriticalSection(&writeLock.section);
  WriteWhole(console, bytes);
  LeaveCriticalSection(&writeLock.section);
}

size_t SystemConsoleRead(Console& console, char* buffer, size_t size) {
  HANDLE in = Handle(console.in);
  if (!console.inIsConsole) {
    DWORD got = 0;
    if (!ReadFile(in, buffer, static_cast<DWORD>(size), &got, nullptr)) return 0;
    return got;
  }
  // Each UTF-16 unit gives at most three bytes of UTF-8.
  wchar_t typed[1024];
  size_t units = std::min(sizeof typed / sizeof typed[0], size / 3) - 1;
  size_t start = 0;
  if (pendingHighHalf != 0) typed[start++] = pendingHighHalf;
  pendingHighHalf = 0;
  // Ctrl-C or Ctrl-Break breaks off the read (it fails as aborted, or gives
  // nothing); the interruption's own thread is ending the program meanwhile,
  // so that is no end of input. Tried again for a second at most.
  DWORD got = 0;
  BOOL read = FALSE;
  for (int tries = 0; tries < 100; ++tries) {
    read = ReadConsoleW(in, typed + start, static_cast<DWORD>(units), &got, nullptr);
    if ((read && got > 0) || (!read && GetLastError() != ERROR_OPERATION_ABORTED)) break;
    Sleep(10);
  }
  if (!read || got == 0) return 0;
  size_t end = start + got;
  if (typed[end - 1] >= 0xD800 && typed[end - 1] < 0xDC00) pendingHighHalf = typed[--end];
  std::string text = Utf8Text(std::wstring_view(typed, end));
  std::copy(text.begin(), text.end(), buffer);
  return text.size();
}

void SystemConsoleClear(Console& console) {
  ConsoleFlush(console);
  HANDLE out = Handle(console.out);
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(out, &info)) return;
  DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
  DWORD written;
  FillConsoleOutputCharacterW(out, L' ', cells, COORD{0, 0}, &written);
  FillConsoleOutputAttribute(out, info.wAttributes, cells, COORD{0, 0}, &written);
  // The window goes back to the top of the buffer, with the cursor at its corner.
  SMALL_RECT window{0, 0, static_cast<SHORT>(info.srWindow.Right - info.srWindow.Left),
                    static_cast<SHORT>(info.srWindow.Bottom - info.srWindow.Top)};
  SetConsoleWindowInfo(out, TRUE, &window);
  SetConsoleCursorPosition(out, COORD{0, 0});
}

void SetConsoleWindowGeometry(Console& console, int left, int top, int width, int height,
                              int columns, int lines) {
  if (!console.outIsTerminal) return;  // no console window
  HANDLE out = Handle(console.out);
  HWND window = GetConsoleWindow();
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(out, &info)) return;
  if (!found.kept) {
    found.kept = true;
    found.out = out;
    RECT placed;
    found.placed = window != nullptr && GetWindowRect(window, &placed);
    if (found.placed) {
      found.left = placed.left;
      found.top = placed.top;
      found.width = placed.right - placed.left;
      found.height = placed.bottom - placed.top;
    }
    found.windowColumns = info.srWindow.Right - info.srWindow.Left + 1;
    found.windowLines = info.srWindow.Bottom - info.srWindow.Top + 1;
    found.columns = info.dwSize.X;
    found.lines = info.dwSize.Y;
    restorePending = true;
    SetConsoleCtrlHandler(RestoreOnInterruption, TRUE);
  }
  if (window != nullptr) {
    MoveWindow(window, left, top, width, height, TRUE);
    GetConsoleScreenBufferInfo(out, &info);  // the window's cells follow its pixels
  }
  // The window must lie within the buffer: it is moved to the buffer's top
  // and made small enough first, else the buffer cannot shrink around it.
  SMALL_RECT fit{
      0, 0, static_cast<SHORT>(std::min(info.srWindow.Right - info.srWindow.Left, columns - 1)),
      static_cast<SHORT>(std::min(info.srWindow.Bottom - info.srWindow.Top, lines - 1))};
  SetConsoleWindowInfo(out, TRUE, &fit);
  SetConsoleScreenBufferSize(out, COORD{static_cast<SHORT>(columns), static_cast<SHORT>(lines)});
}

void RestoreConsoleWindowGeometry() {
  if (!restorePending.exchange(false)) return;
  // The window's place and size first: the console may fit its size to the
  // cells set below.
  if (HWND window = GetConsoleWindow(); found.placed && window != nullptr)
    MoveWindow(window, found.left, found.top, found.width, found.height, TRUE);
  HANDLE out = found.out;
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(out, &info)) return;
  const int columns = found.columns, lines = found.lines;
  // A shorter buffer keeps its top lines, so the text is first moved up far
  // enough that the cursor's line and the lines above it stay.
  int cursorLine = info.dwCursorPosition.Y;
  if (cursorLine >= lines) {
    const int dropped = cursorLine - lines + 1;
    SMALL_RECT moved{0, static_cast<SHORT>(dropped), static_cast<SHORT>(info.dwSize.X - 1),
                     static_cast<SHORT>(info.dwSize.Y - 1)};
    CHAR_INFO blank;
    blank.Char.UnicodeChar = L' ';
    blank.Attributes = info.wAttributes;
    ScrollConsoleScreenBufferW(out, &moved, nullptr, COORD{0, 0}, &blank);
    cursorLine -= dropped;
    SetConsoleCursorPosition(out, COORD{info.dwCursorPosition.X, static_cast<SHORT>(cursorLine)});
  }
  // The window lies within the buffer at every step: made small enough for
  // both buffers, then the buffer is sized, then the window gets its size
  // back, placed so that the cursor's line is in view.
  const int nowColumns = info.srWindow.Right - info.srWindow.Left + 1;
  const int nowLines = info.srWindow.Bottom - info.srWindow.Top + 1;
  SMALL_RECT fit{0, 0, static_cast<SHORT>(std::min(nowColumns, columns) - 1),
                 static_cast<SHORT>(std::min(nowLines, lines) - 1)};
  SetConsoleWindowInfo(out, TRUE, &fit);
  SetConsoleScreenBufferSize(out, COORD{static_cast<SHORT>(columns), static_cast<SHORT>(lines)});
  const int windowColumns = std::min(found.windowColumns, columns);
  const int windowLines = std::min(found.windowLines, lines);
  const int windowTop = std::max(0, cursorLine - windowLines + 1);
  SMALL_RECT window{0, static_cast<SHORT>(windowTop), static_cast<SHORT>(windowColumns - 1),
                    static_cast<SHORT>(windowTop + windowLines - 1)};
  SetConsoleWindowInfo(out, TRUE, &window);
}
