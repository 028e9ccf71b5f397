// The terminal on Windows: parvex in a console window of its own. The test
// attaches to that console, types into its input and reads its screen buffer.
#include "support/terminal.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "platform/win/windows_system.h"
#include "support/harness.h"

namespace {

// CONIN$ and CONOUT$ name the console this process is attached to at the moment of the call, even
// when its standard handles are redirected. The caller closes the handle.
HANDLE OpenConsole(const wchar_t* name) {
  return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     nullptr, OPEN_EXISTING, 0, nullptr);
}

// Puts one key, pressed and released, into the console's input.
void Key(wchar_t c, WORD virtualKey) {
  HANDLE in = OpenConsole(L"CONIN$");
  INPUT_RECORD records[2] = {};
  // Record 0 is the press, record 1 the release.
  for (int i = 0; i < 2; ++i) {
    records[i].EventType = KEY_EVENT;
    records[i].Event.KeyEvent.bKeyDown = i == 0;
    records[i].Event.KeyEvent.wRepeatCount = 1;
    records[i].Event.KeyEvent.wVirtualKeyCode = virtualKey;
    records[i].Event.KeyEvent.uChar.UnicodeChar = c;
  }
  DWORD written;
  WriteConsoleInputW(in, records, 2, &written);
  CloseHandle(in);
}

// One byte for each UTF-16 unit, with '?' for anything past ASCII, so that a position in the
// result is still a column of the screen.
std::string Narrow(const wchar_t* text, size_t size) {
  std::string narrow;
  for (size_t i = 0; i < size; ++i) narrow += text[i] < 128 ? static_cast<char>(text[i]) : '?';
  return narrow;
}

}  // namespace

// Finds out by trying: a one-pixel window, never made visible, is created and destroyed again.
bool HaveDesktop() {
  HWND probe = CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPED, 0, 0, 1, 1, nullptr, nullptr,
                               nullptr, nullptr);
  if (probe == nullptr) return false;
  DestroyWindow(probe);
  return true;
}

Terminal::Terminal(const std::string& directory, const std::vector<std::string>& args,
                   bool inTestConsole, const std::string&) {
  if (!HaveDesktop()) {
    reason_ = "no desktop, so no console window (under wine: run with a display, as Xvfb gives)";
    return;
  }
  std::wstring binary = WideText(ParvexBinary());
  // The program's name comes first, as its argv[0]. Each argument is quoted so that blanks do not
  // split it. `CreateProcessW` may write into this buffer, hence a string of our own and not a
  // constant.
  std::wstring commandLine = L"\"" + binary + L"\"";
  for (const std::string& a : args) commandLine += L" \"" + WideText(a) + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  // Tested before the start, so that this failure leaves no process behind.
  if (inTestConsole && GetConsoleWindow() == nullptr) {
    reason_ = "the test process has no console window to share";
    return;
  }
  // A start that wine itself fails (ERROR_INTERNAL_ERROR) made no process:
  // it is tried again, as the runner does, and said so.
  for (int attempt = 1;; ++attempt) {
    if (CreateProcessW(binary.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                       inTestConsole ? 0 : CREATE_NEW_CONSOLE, nullptr, WideText(directory).c_str(),
                       &startup, &process))
      break;
    const DWORD error = GetLastError();
    reason_ = "parvex.exe could not be started (system error " + std::to_string(error) + ")";
    // Any other error, or the third failure, gives up with `reason_` set and `process_` still
    // null.
    if (error != ERROR_INTERNAL_ERROR || attempt == 3) return;
    std::fprintf(stderr, "terminal: %s; the program did not run, so it is started again\n",
                 reason_.c_str());
  }
  // An earlier failed attempt may have left its text here.
  reason_.clear();
  CloseHandle(process.hThread);
  // Kept open until the destructor, so that the exit status can still be read after the program
  // has ended.
  process_ = process.hProcess;
  if (inTestConsole) {
    started_ = true;
    return;
  }
  // A process can be attached to only one console, so its own must go before it can join the new
  // one.
  FreeConsole();
  // The new console may not be ready at once: up to 200 tries, 50 ms apart, about ten seconds.
  for (int attempt = 0; attempt < 200 && !started_; ++attempt) {
    started_ = AttachConsole(process.dwProcessId) != 0;
    if (!started_) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (!started_) reason_ = "the console window did not appear";
}

// Leaves the console first, in either mode, then ends the program if it still runs. The wait of 0
// ms only asks whether it has ended.
Terminal::~Terminal() {
  FreeConsole();
  if (process_ != nullptr) {
    if (WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) TerminateProcess(process_, 1);
    CloseHandle(process_);
  }
}

void Terminal::Type(const std::string& text) {
  // Through `unsigned char`, a byte from 0x80 up does not become a negative value widened to
  // 0xFFxx.
  for (unsigned char c : text) Key(c, 0);
}

void Terminal::Enter() {
  Key(L'\r', VK_RETURN);
}

// Reads every row of the buffer, not only those in the window, which is how scrolled-off lines are
// included. A line too wide for the buffer comes back as several.
std::vector<std::string> Terminal::Lines() {
  std::vector<std::string> lines;
  HANDLE out = OpenConsole(L"CONOUT$");
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (GetConsoleScreenBufferInfo(out, &info)) {
    std::wstring row(info.dwSize.X, L' ');
    for (SHORT y = 0; y < info.dwSize.Y; ++y) {
      DWORD got = 0;
      ReadConsoleOutputCharacterW(out, row.data(), info.dwSize.X, COORD{0, y}, &got);
      std::string line = Narrow(row.data(), got);
      // For a blank row `find_last_not_of` gives `npos`, and `npos + 1` is 0, so the whole row is
      // erased.
      line.erase(line.find_last_not_of(' ') + 1);
      lines.push_back(line);
    }
  }
  CloseHandle(out);
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

// Every line, the last one too, ends in a line feed. Text that wraps at the screen's edge has one
// inside it, which matters to a search in `WaitFor`.
std::string Terminal::Screen() {
  std::string screen;
  for (const std::string& line : Lines()) screen += line + "\n";
  return screen;
}

// Waits up to ten seconds. -1 also stands for a program that was never started; the handle stays
// open, so a second call is possible.
int Terminal::WaitForExit() {
  if (process_ == nullptr || WaitForSingleObject(process_, 10000) != WAIT_OBJECT_0) return -1;
  DWORD code = 0;
  GetExitCodeProcess(process_, &code);
  return static_cast<int>(code);
}
