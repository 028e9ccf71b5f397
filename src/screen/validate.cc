#include "screen/validate.h"

#include <string>

#include "console/replies.h"
#include "console/text.h"
#include "platform/directory.h"

namespace {

bool SameFileName(std::string_view a, std::string_view b) {
  if (CompareNoCase(a, b) == 0) return true;
  // Different spellings of one file: "games/a.pgn" and "./games/a.pgn", a
  // link and its target. Only real names are looked up.
  return AreComparable(a, b) && SameFile(IdentityOf(std::string(a)), IdentityOf(std::string(b)));
}

void Refuse(Console& console, std::string_view message) {
  Beep(console);
  ConsoleEndLine(console);
  ConsoleWrite(console, message);
  ConsoleEndLine(console);
}

}  // namespace

void ReportSameFile(Console& console) {
  Refuse(console, " Source and destination files cannot be the same");
}

bool AreComparable(std::string_view a, std::string_view b) {
  return !a.empty() && !b.empty() && a != kAsRequired && b != kAsRequired;
}

bool ValidateSettings(Console& console, const Settings& settings) {
  const FileName* single;
  const FileName* list;
  std::string_view duplicated;
  switch (settings.action) {
    case kCombine:
      single = &settings.combineDestination;
      list = settings.combineSources;
      duplicated = " Duplicated source files";
      break;
    case kSplit:
    case kCustomSplit:
      single = &settings.splitSource;
      list = settings.splitDestinations;
      duplicated = " Duplicated destination files";
      break;
    default:
      return true;  // a damaged action runs nothing, so nothing can clash
  }
  for (int i = 0; i < 10; ++i) {
    std::string_view entry = View(list[i]);
    if (SameFileName(View(*single), entry)) {
      ReportSameFile(console);
      return false;
    }
    for (int j = 0; j < 10; ++j) {
      std::string_view other = View(list[j]);
      if (j != i && AreComparable(entry, other) && SameFileName(entry, other)) {
        Refuse(console, duplicated);
        return false;
      }
    }
  }
  return true;
}
