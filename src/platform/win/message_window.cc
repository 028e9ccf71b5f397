// The message window on Windows: a message box on the desktop, or the console
// presentation where there is no desktop to show it on.
#include "platform/message_window.h"

#include "platform/characters.h"
#include "platform/win/windows_system.h"

void PresentMessageWindow(Console& console, std::string_view message) {
  if (console.standard) {
    ConsoleFlush(console);
    int closed = MessageBoxW(nullptr, WideText(ShownText(message)).c_str(), L"Parvex",
                             MB_OK | MB_ICONERROR | MB_SETFOREGROUND | MB_TASKMODAL);
    if (closed > 0) return;  // shown, and closed by the user
  }
  PresentMessageOnConsole(console, message);
}
