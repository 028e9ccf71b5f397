/*
 * Counts the set bits of the process's affinity mask, or gives 1 without a usable mask.
 */
#include "platform/processors.h"

#include <bit>
#include <cstdint>

#include "platform/win/windows_system.h"

int UsableProcessors() {
  DWORD_PTR process = 0, system = 0;
  if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system) || process == 0) return 1;
  return std::popcount(static_cast<uintptr_t>(process));
}
