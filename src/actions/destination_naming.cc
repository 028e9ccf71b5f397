#include "actions/destination_naming.h"

#include "console/text.h"

void ChooseDestinationName(const Settings& settings, int16_t& usedEntries,
                           std::string& destinationName) {
  if (usedEntries < 0) usedEntries = 0;
  if (usedEntries >= kListEntries || View(settings.splitDestinations[usedEntries]) == kAsRequired) {
    destinationName = NextDestinationName(destinationName);
    return;
  }
  destinationName = View(settings.splitDestinations[usedEntries++]);
}

std::string NextDestinationName(std::string_view previous) {
  std::string_view s = previous.substr(0, kNameCapacity);
  size_t dot = s.find('.');  // counted from 0: the dot is at position dot + 1
  if (dot == std::string_view::npos || dot < 3 || !IsDigit(s[dot - 1]))
    return std::string(kFallbackDestination);
  size_t width = IsDigit(s[dot - 2]) ? 2 : 1;
  std::string_view stem = s.substr(0, dot - width);
  std::string_view number = s.substr(dot - width, width);
  std::string_view tail = s.substr(dot, 4);
  int n = TextToInt(number) + 1;
  std::string next = std::string(stem) + ZeroPaddedNumber(static_cast<int16_t>(n), width);
  next.append(tail);
  if (next.size() > kNameCapacity) next.resize(kNameCapacity);
  return next;
}
