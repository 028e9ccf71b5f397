// Names of the destinations that Split and Custom Split write: taken from
// the request's names in order, then derived from the name before.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "actions/run_request.h"

// The name used when no number can be raised in the previous name.
inline constexpr std::string_view kFallbackDestination = "~PXGm01.txt";

// The choice rule, applied once before each destination is opened. When
// the request's names are used up, sets `destinationName` to the name its
// rule derives from it and leaves `usedNames`; otherwise takes the next
// name and counts it. A run starts with `usedNames` 0 and `destinationName`
// empty.
void ChooseDestinationName(const RunRequest& request, size_t& usedNames,
                           std::string& destinationName);

// The name after `previous`, taken whole: the one or two digits right before the first "." raised
// by one, the tail after them kept to four characters (the dot and three more). Asterisks stand in
// for a number that outgrows its digits. Without a digit before a dot at character 4 or later the
// result is "~PXGm01.txt". Leading "./" and "../" components are set aside for the derivation and
// put back in front; other directory parts stay in the stem. Never longer than `previous` or the
// fallback name.
std::string NextDestinationName(std::string_view previous);
