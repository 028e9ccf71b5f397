#include "support/stepping_clock.h"

namespace {

constexpr long kDay = 24L * 60 * 60 * 100;
// Hundredths since midnight: where the clock started, where it stands and
// where it stood when it was last read.
long started = 0, now = 0, lastRead = 0;

TimeOfDay Read() {
  lastRead = now;
  long t = now % kDay;
  return {static_cast<int>(t / 360000), static_cast<int>(t / 6000 % 60),
          static_cast<int>(t / 100 % 60), static_cast<int>(t % 100)};
}

void Step() {
  ++now;
}

constexpr ClockCalls kCalls{Read, Step};

}  // namespace

SteppingClock::SteppingClock(TimeOfDay start) {
  started = now = lastRead =
      ((start.hour * 60L + start.minute) * 60 + start.second) * 100 + start.hundredths;
  UseClockCalls(&kCalls);
}

SteppingClock::~SteppingClock() {
  UseClockCalls(nullptr);
}

long SteppingClock::HundredthsRead() {
  return lastRead - started;
}
