// The message window on POSIX: a terminal has no windows, so the message is
// presented on the console.
#include "platform/message_window.h"

void PresentMessageWindow(Console& console, std::string_view message) {
  PresentMessageOnConsole(console, message);
}
