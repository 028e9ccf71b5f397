// How much of a typed line the screen uses: the item line and the answers to
// its prompts keep their first 63 bytes, in whole characters; the rest of
// the line is dropped.
#pragma once

#include <cstddef>

inline constexpr size_t kTypedLineChars = 63;
