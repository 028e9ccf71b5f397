// Names of the destinations that Split and Custom Split write: taken from
// the `splitDestinations` list in order, or derived from the name before.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "settings/settings.h"

// The name used when no number can be raised in the previous name.
inline constexpr std::string_view kFallbackDestination = "~PXGm01.txt";

// The choice rule, applied once before each destination is opened. When
// `usedEntries` is 10 or the next entry of `splitDestinations` is "+", sets
// `destinationName` to the name derived from it and leaves `usedEntries`;
// otherwise takes the next entry as the name and counts it. A run starts
// with `usedEntries` 0 and `destinationName` empty.
void ChooseDestinationName(const Settings& settings, int16_t& usedEntries,
                           std::string& destinationName);

// The name after `previous`, taken whole: the one or two digits right before the first "." raised
// by one, the tail after them kept to four characters (the dot and three more). Asterisks stand in
// for a number that outgrows its digits. Without a digit before a dot at character 4 or later the
// result is "~PXGm01.txt". Leading "./" and "../" components are set aside for the derivation and
// put back in front; other directory parts stay in the stem. Never longer than `previous` or the
// fallback name.
std::string NextDestinationName(std::string_view previous);
