// How many characters of a file name count: the settings keep that many, the
// editor shows that many, and the file checks look at that many.
#pragma once

#include <cstddef>

inline constexpr size_t kNameCapacity = 63;

// What is read of a line that may hold a name in quotes: more than any path a
// user pastes, so that the quotes go before the line is cut to what it keeps.
inline constexpr size_t kQuotedLineRoom = 1 << 16;
