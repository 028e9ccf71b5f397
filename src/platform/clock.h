// Time of day and giving the processor to other tasks. Both go through one
// table of calls, so that a test can put a clock of its own in place of the
// system's and have a wait pass without waiting.
#pragma once

struct TimeOfDay {
  int hour = 0, minute = 0, second = 0, hundredths = 0;
};

struct ClockCalls {
  TimeOfDay (*timeOfDay)();
  // Lets other tasks run for a moment.
  void (*yield)();
};

// The system's own clock.
const ClockCalls& SystemClockCalls();

// The calls in use; a test may set others, and gives back the system's with nullptr.
extern const ClockCalls* clockCalls;
inline void UseClockCalls(const ClockCalls* calls) {
  clockCalls = calls != nullptr ? calls : &SystemClockCalls();
}

inline TimeOfDay GetTimeOfDay() {
  return clockCalls->timeOfDay();
}
inline void YieldProcessor() {
  clockCalls->yield();
}
