// Loaded into the program by the end-to-end tests (LD_PRELOAD), with
// support/allocation/replaced_allocation.cc in place of the allocation
// functions: the allocations made through operator new are counted from the
// program's start, the one numbered by the environment's
// PARVEX_TEST_FAILING_ALLOCATION (none when unset) fails as on a machine out
// of memory, and at the end "allocations: " and their count are written to
// standard error. The program itself knows nothing of it.
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "support/allocation/replaced_allocation.h"

namespace {

std::atomic<long long> made{0};
long long failing = -1;

__attribute__((constructor)) void ReadFailing() {
  if (const char* n = std::getenv("PARVEX_TEST_FAILING_ALLOCATION")) failing = std::atoll(n);
}

__attribute__((destructor)) void WriteCount() {
  char line[64];
  int size = std::snprintf(line, sizeof line, "allocations: %lld\n", made.load());
  if (size > 0) (void)!write(2, line, static_cast<size_t>(size));
}

}  // namespace

bool AllocationFailsNow() {
  return ++made == failing;
}
