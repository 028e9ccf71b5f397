#include <string>

#include "platform/characters.h"
#include "platform/message_window.h"

void PresentMessageOnConsole(Console& console, std::string_view message) {
  // As wide as the framed line: a character of several bytes takes one column.
  std::string rule(CharacterCount(message) + 4, '=');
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
