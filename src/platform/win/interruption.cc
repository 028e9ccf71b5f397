// Interruptions on Windows: the console's Ctrl-C and Ctrl-Break, which the
// system hands to a thread of its own; the process then ends with the code
// that Ctrl-C gives a console program.
#include "platform/interruption.h"

#include <atomic>

#include "platform/console_system.h"
#include "platform/win/windows_system.h"

namespace {

Console reportTo;  // the console's output, as CatchInterruptions found it
std::atomic<bool> ending{false};

void Remove(const char* path) {
  // A file still open is removed as soon as the end of the process closes it.
  DeleteFileW(WidePath(path).c_str());
}

// The report lines, collected when the marks are taken; a taken mark's text
// never changes again.
struct Line {
  const char* text;
  size_t size;
};
Line lines[16];
int lineCount = 0;

// Windows reserves no space past the end of a file (the writer's reservation
// is refused there): there is nothing to give back.
void Cut(intptr_t) {}

void Collect(const char* line, size_t size) {
  if (lineCount < static_cast<int>(sizeof lines / sizeof lines[0]))
    lines[lineCount++] = {line, size};
}

// The lines are set apart by an empty line, as the program's messages are.
// The program's own thread goes on meanwhile: its next console line waits.
DWORD WINAPI Report(void*) {
  HoldConsoleWrites();
  if (lineCount == 0 || reportTo.out == kNoConsoleHandle) return 0;
  SystemConsoleWrite(reportTo, reportTo.lineEnd);
  for (int i = 0; i < lineCount; ++i) {
    SystemConsoleWrite(reportTo, std::string_view(lines[i].text, lines[i].size));
    SystemConsoleWrite(reportTo, reportTo.lineEnd);
  }
  return 0;
}

BOOL WINAPI OnControl(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  if (ending.exchange(true)) Sleep(INFINITE);
  TakeInterruptionMarks(Remove, Collect, Cut, [] { Sleep(1); });
  // Written from a thread of its own, so that a console that takes nothing
  // more can be given up on.
  if (HANDLE reporter = CreateThread(nullptr, 0, Report, nullptr, 0, nullptr)) {
    WaitForSingleObject(reporter, kInterruptionConsoleWaitMs);
  } else {
    Report(nullptr);
  }
  TerminateProcess(GetCurrentProcess(), STATUS_CONTROL_C_EXIT);
  return TRUE;
}

}  // namespace

void CatchInterruptions(const Console& console) {
  reportTo.out = console.out;
  reportTo.outIsTerminal = console.outIsTerminal;
  reportTo.lineEnd = console.lineEnd;
  SetConsoleCtrlHandler(OnControl, TRUE);
}
