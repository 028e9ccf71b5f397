/*
 * The line end before the text keeps it off a line already begun.
 */
#include "console/message_line.h"

#include "console/replies.h"

void WriteMessageLine(Console& console, std::string_view text, Bell bell) {
  if (bell == Bell::kSound) Beep(console);
  ConsoleEndLine(console);
  ConsoleWrite(console, text);
  ConsoleEndLine(console);
}
