/*
 * Ends the program after showing one error. FatalError and ShowMessageWindow call each other, and
 * asksNothing keeps that from looping: when it is set FatalError exits in its own first branch,
 * and only when it is clear does it reach the window, which then presents the message and exits.
 */
#include "console/fatal_error.h"

#include <string>

#include "platform/characters.h"
#include "platform/message_window.h"

void FatalError(Console& console, std::string_view message) {
  if (console.asksNothing) {
    ConsoleWrite(console, "Terminating Error: ");
    ConsoleWrite(console, message);
    ConsoleEndLine(console);
    ConsoleExit(console, kExitFailure);
  }
  ConsoleEndLine(console);
  ConsoleWrite(console, "Terminating Error: ");
  ConsoleWrite(console, WholeCharacters(message, 255));
  ConsoleEndLine(console);
  ConsoleWrite(console, "Press Enter to Halt...");
  std::string reply = ConsoleReadAnswer(console, 5);
  if (reply.empty()) ConsoleExit(console, kExitFailure);
  ShowMessageWindow(console, message);
}

void ReportIoError(Console& console, int place, int resultCode) {
  // Zero is success, so a caller can pass on a result code untested.
  if (resultCode == 0) return;
  ShowMessageWindow(console, "An I/O error has occurred at " + std::to_string(place) +
                                 ". The result code is " + std::to_string(resultCode));
}

void ShowMessageWindow(Console& console, std::string_view message) {
  if (console.asksNothing) FatalError(console, message);
  PresentMessageWindow(console, WholeCharacters(message, 255));
  ConsoleExit(console, kExitMessageWindow);
}
