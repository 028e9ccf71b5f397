#include "actions/destination_naming.h"

#include <vector>

#include "actions/numbered_names.h"
#include "console/text.h"
#include "platform/characters.h"
#include "platform/file_names.h"

void ChooseDestinationName(const RunRequest& request, size_t& usedNames,
                           std::string& destinationName) {
  if (usedNames < request.destinations.size()) {
    destinationName = request.destinations[usedNames++];
    return;
  }
  destinationName = request.rule == NameRule::kNumbered ? NextNumberedName(destinationName)
                                                        : NextDestinationName(destinationName);
}

namespace {

// The length of the leading "./" and "../" components of a name: their dots
// belong to no file name, so they take no part in the derivation.
size_t LeadingDotComponents(std::string_view name) {
  size_t at = 0;
  for (;;) {
    size_t dots = 0;
    while (dots < 2 && at + dots < name.size() && name[at + dots] == '.') ++dots;
    if (dots == 0 || at + dots >= name.size() || !IsDirectorySeparator(name[at + dots])) return at;
    at += dots + 1;
  }
}

}  // namespace

std::string NextDestinationName(std::string_view previous) {
  const std::string_view prefix = previous.substr(0, LeadingDotComponents(previous));
  // Positions count characters: a letter of two or three bytes is one.
  const std::vector<std::string_view> s = SplitCharacters(previous.substr(prefix.size()));
  size_t dot = 0;  // counted from 0: the dot is character number dot + 1
  while (dot < s.size() && s[dot] != ".") ++dot;
  auto isDigit = [&](size_t i) { return s[i].size() == 1 && IsDigit(s[i][0]); };
  if (dot == s.size() || dot < 3 || !isDigit(dot - 1)) return std::string(kFallbackDestination);
  const size_t width = isDigit(dot - 2) ? 2 : 1;
  std::string next(prefix);
  for (size_t i = 0; i < dot - width; ++i) next += s[i];
  std::string number;
  for (size_t i = dot - width; i < dot; ++i) number += s[i];
  next += ZeroPaddedNumber(static_cast<int16_t>(TextToInt(number) + 1), static_cast<int>(width));
  for (size_t i = dot; i < s.size() && i < dot + 4; ++i) next += s[i];
  return next;
}
