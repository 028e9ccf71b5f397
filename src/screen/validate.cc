#include "screen/validate.h"

#include <string>

#include "console/message_line.h"
#include "console/text.h"
#include "platform/directory.h"

namespace {

// A name with the file it leads to, looked up once per validation.
struct NamedFile {
  std::string_view name;
  FileIdentity file;
};

NamedFile Named(const FileName& entry) {
  std::string_view name = View(entry);
  // Only real names are looked up; an empty one or "+" names no file.
  bool real = !name.empty() && name != kAsRequired;
  return {name, real ? IdentityOf(std::string(name)) : FileIdentity{}};
}

// Equal but for case, or different spellings of one file: "games/a.pgn" and
// "./games/a.pgn", a link and its target.
bool SameFileName(const NamedFile& a, const NamedFile& b) {
  return CompareNoCase(a.name, b.name) == 0 || SameFile(a.file, b.file);
}

}  // namespace

void ReportSameFile(Console& console) {
  WriteMessageLine(console, " Source and destination files cannot be the same", Bell::kSound);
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
  const NamedFile named = Named(*single);
  NamedFile entries[kListEntries];
  for (int i = 0; i < kListEntries; ++i) entries[i] = Named(list[i]);
  for (int i = 0; i < kListEntries; ++i) {
    if (SameFileName(named, entries[i])) {
      ReportSameFile(console);
      return false;
    }
    for (int j = 0; j < kListEntries; ++j) {
      if (j != i && AreComparable(entries[i].name, entries[j].name) &&
          SameFileName(entries[i], entries[j])) {
        WriteMessageLine(console, duplicated, Bell::kSound);
        return false;
      }
    }
  }
  return true;
}
