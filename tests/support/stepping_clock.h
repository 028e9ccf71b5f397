// A double for the system's clock, in place while it is in scope: the time
// of day stands still until the program gives the processor away, and each
// time it does the clock moves on one hundredth of a second. A wait on the
// clock then takes no time, and ends at the same reading every run.
#pragma once

#include "platform/clock.h"

class SteppingClock {
 public:
  explicit SteppingClock(TimeOfDay start);
  ~SteppingClock();
  SteppingClock(const SteppingClock&) = delete;
  SteppingClock& operator=(const SteppingClock&) = delete;

  // Hundredths of a second from the start to the clock's last reading (0
  // when it was not read); callable where no clock object can be reached,
  // such as a handler that runs at the end of the process.
  static long HundredthsRead();
};
