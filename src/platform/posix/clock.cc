#include "platform/clock.h"

#include <sys/time.h>
#include <time.h>

namespace {

TimeOfDay SystemTimeOfDay() {
  timeval now;
  gettimeofday(&now, nullptr);
  tm local;
  localtime_r(&now.tv_sec, &local);
  return {local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(now.tv_usec / 10000)};
}

void SystemYield() {
  // A short sleep rather than a busy yield: the wait polls the clock anyway.
  timespec pause{0, 1000000};
  nanosleep(&pause, nullptr);
}

constexpr ClockCalls kSystemCalls{SystemTimeOfDay, SystemYield};

}  // namespace

const ClockCalls& SystemClockCalls() {
  return kSystemCalls;
}

const ClockCalls* clockCalls = &kSystemCalls;
