/*
 * Wraps platform calls for replies, pauses, the program's end and its parameter; ReadYesNo and
 * GetSingleParameter may end the program instead of returning, so a caller sees only a decided
 * answer or a parameter of acceptable length.
 */
#include "console/replies.h"

#include <cstdlib>

#include "console/fatal_error.h"
#include "console/name_capacity.h"
#include "console/text.h"
#include "platform/clock.h"
#include "platform/file_names.h"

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
  // Folded to upper case so that one comparison each serves "q" and "Q", "y" and "Y".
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
  // Widened to int before abs, so that -32768 gives 32768 tenths; the longest wait thus stays
  // under 55 minutes.
  int limit = std::abs(static_cast<int>(tenths));
  if (limit == 0) return;
  TimeOfDay t = GetTimeOfDay();
  int startMinute = t.minute;
  int start = (t.minute * 60 + t.second) * 10 + t.hundredths / 10;
  int now = start;
  while (now - start < limit) {
    t = GetTimeOfDay();
    YieldProcessor();
    // Hours are not looked at, so a minute below the first one means the hour has turned: from
    // 59:59.8 (35998) to 00:00.1, counted as minute 60 (36001), is 3 tenths.
    if (t.minute < startMinute) t.minute += 60;
    now = (t.minute * 60 + t.second) * 10 + t.hundredths / 10;
  }
}

bool GetSingleParameter(Console& console, const CommandLine& commandLine, std::string& parameter) {
  int count = ParameterCount(commandLine);
  if (count == 0) return false;
  if (count > 1) FatalError(console, " program was given more than one input parameter");
  parameter = ParameterAt(commandLine, 1);
  // Cut to fit, it would name another file.
  if (parameter.size() > kNameCapacity)
    FatalError(console,
               " program was given a name longer than a name can be (63 bytes): " + parameter);
  return true;
}

std::string DirectoryPart(std::string_view path) {
  // FindLastChar's position counts from 1, so it is also the length of the part.
  int last = 0;
  // The later separator of either kind wins: "a/b/c.txt" gives 4, hence "a/b/".
  for (char separator : {'/', '\\'})
    if (IsDirectorySeparator(separator)) last = std::max(last, FindLastChar(separator, path));
  return std::string(path.substr(0, std::min(last, 127)));
}
