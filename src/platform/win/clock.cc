// The time of day and the pause between polls on Windows.
#include "platform/win/windows_system.h"
// The system's header names a processor hint YieldProcessor.
#undef YieldProcessor

#include "platform/clock.h"

namespace {

TimeOfDay SystemTimeOfDay() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  return {now.wHour, now.wMinute, now.wSecond, now.wMilliseconds / 10};
}

void SystemYield() {
  // A short sleep rather than a busy yield: the wait polls the clock anyway.
  Sleep(1);
}

constexpr ClockCalls kSystemCalls{SystemTimeOfDay, SystemYield};

}  // namespace

const ClockCalls& SystemClockCalls() {
  return kSystemCalls;
}

const ClockCalls* clockCalls = &kSystemCalls;
