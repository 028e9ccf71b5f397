// What is read of a typed line that may hold a name in quotes.
#pragma once

#include <cstddef>

// More than any path a user pastes, so that the quotes go before the line is
// cut to what it keeps.
inline constexpr size_t kQuotedLineRoom = 1 << 16;
