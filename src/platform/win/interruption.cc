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

// The lines are set apart by an empty line, as the program's messages are.
void Report(const char* line, size_t size) {
  static bool first = true;
  if (reportTo.out == kNoConsoleHandle) return;
  if (first) SystemConsoleWrite(reportTo, reportTo.lineEnd);
  first = false;
  SystemConsoleWrite(reportTo, std::string_view(line, size));
  SystemConsoleWrite(reportTo, reportTo.lineEnd);
}

BOOL WINAPI OnControl(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  if (ending.exchange(true)) Sleep(INFINITE);
  // The program's own thread goes on meanwhile: its next console line waits.
  HoldConsoleWrites();
  TakeInterruptionMarks(Remove, Report);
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
