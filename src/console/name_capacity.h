// How many characters of a file name count: the settings keep that many, the
// editor shows that many, and the file checks look at that many.
#pragma once

#include <cstddef>

inline constexpr size_t kNameCapacity = 63;
