/*
 * Thin calls into the platform console with fixed arguments, plus a polling wait; the yes/no
 * reader may end the program instead of returning.
 */
#include "console/replies.h"

#include <cstdlib>

#include "platform/clock.h"

void SetConsoleGeometry(Console& console) {
  SetConsoleWindowGeometry(console, 0, 0, 639, 415, 100, 100);
}

void QuitProgram(Console& console) {
  ConsoleExit(console, kExitNormal);
}

void Beep(Console& console) {
  ConsoleBell(console);
}

bool ReadYesNo(Console& console) {
  std::string reply = ConsoleReadAnswer(console, 3);
  if (reply.empty()) return false;
  char first = reply[0];
  if (first >= 'a' && first <= 'z') first = first - 'a' + 'A';
  if (first == 'Q') QuitProgram(console);
  return first == 'Y';
}

void PressEnterToContinue(Console& console) {
  ConsoleEndLine(console);
  ConsoleWrite(console, " Press Enter to continue... ");
  ConsoleReadAnswer(console, 0);
}

void Delay(int16_t tenths) {
  // Widened before abs so that -32768 has a positive counterpart; a negative count waits as long
  // as its positive one.
  int limit = std::abs(static_cast<int>(tenths));
  if (limit == 0) return;
  TimeOfDay t = GetTimeOfDay();
  int startMinute = t.minute;
  int start = (t.minute * 60 + t.second) * 10 + t.hundredths / 10;
  int now = start;
  while (now - start < limit) {
    t = GetTimeOfDay();
    YieldProcessor();
    // Carries the count over the hour: from 59:59.5 (35995) to 00:00.5, taken as minute 60
    // (36005), is 10 tenths. The longest wait, 32768 tenths, is under an hour, so one wrap is
    // enough.
    if (t.minute < startMinute) t.minute += 60;
    now = (t.minute * 60 + t.second) * 10 + t.hundredths / 10;
  }
}
