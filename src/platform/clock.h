// Time of day and giving the processor to other tasks.
#pragma once

struct TimeOfDay {
  int hour = 0, minute = 0, second = 0, hundredths = 0;
};

TimeOfDay GetTimeOfDay();
// Lets other tasks run for a moment.
void YieldProcessor();
