#include <string>

#include "platform/message_window.h"

void PresentMessageOnConsole(Console& console, std::string_view message) {
  std::string rule(message.size() + 4, '=');
  ConsoleEndLine(console);
  ConsoleWrite(console, rule);
  ConsoleEndLine(console);
  ConsoleWrite(console, "| ");
  ConsoleWrite(console, message);
  ConsoleWrite(console, " |");
  ConsoleEndLine(console);
  ConsoleWrite(console, rule);
  ConsoleEndLine(console);
  ConsoleWrite(console, "Press Enter to close... ");
  std::string ignored;
  ConsoleReadLine(console, 0, ignored);
}
