#include "platform/processors.h"

#include <sched.h>
#include <unistd.h>

int UsableProcessors() {
#if defined(__linux__)
  // The calling thread's set, which the threads it starts inherit.
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    int count = CPU_COUNT(&set);
    return count > 0 ? count : 1;
  }
#endif
  long online = sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<int>(online) : 1;
}
