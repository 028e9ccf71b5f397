#include "screen/validate.h"

#include <string>

#include "console/command_parameter.h"
#include "console/message_line.h"
#include "console/replies.h"
#include "console/text.h"
#include "platform/directory.h"
#include "screen/screen_actions.h"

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

// The directory a name is in, as a name that can be looked up.
std::string DirectoryOf(std::string_view name) {
  std::string directory = DirectoryPart(name);
  return directory.empty() ? "." : directory;
}

// The settings file under any name: the same name, the same existing file, or
// the same last name in the same directory. The last is for a settings file
// that does not exist yet: the save before the run makes it, and the run
// would then read or write it.
bool IsSettingsFile(const NamedFile& named, const NamedFile& settingsFile) {
  if (SameFileName(named, settingsFile)) return true;
  size_t directoryLength = DirectoryPart(named.name).size();
  size_t settingsDirectoryLength = DirectoryPart(settingsFile.name).size();
  return CompareNoCase(named.name.substr(directoryLength),
                       settingsFile.name.substr(settingsDirectoryLength)) == 0 &&
         SameFile(IdentityOf(DirectoryOf(named.name)), IdentityOf(DirectoryOf(settingsFile.name)));
}

}  // namespace

void ReportSameFile(Console& console) {
  WriteMessageLine(console, " Source and destination files cannot be the same", Bell::kSound);
}

bool AreComparable(std::string_view a, std::string_view b) {
  return !a.empty() && !b.empty() && a != kAsRequired && b != kAsRequired;
}

bool ValidateSettings(Console& console, const Settings& settings,
                      const std::string& settingsFilePath) {
  const ScreenAction* action = FindScreenAction(settings.action);
  if (!action) return true;  // a damaged action runs nothing, so nothing can clash
  const bool sources = action->listHoldsSources;
  const FileName* single = &(settings.*action->single);
  const FileName* list = settings.*action->list;
  const std::string_view duplicated =
      sources ? " Duplicated source files" : " Duplicated destination files";
  const std::string_view singleRole = sources ? "a destination" : "a source";
  const std::string_view listRole = sources ? "a source" : "a destination";
  const NamedFile named = Named(*single);
  NamedFile entries[kListEntries];
  for (int i = 0; i < kListEntries; ++i) entries[i] = Named(list[i]);

  // The settings file first: the save before the run would already write over it.
  const NamedFile settingsFile{settingsFilePath, IdentityOf(settingsFilePath)};
  for (int i = -1; i < kListEntries; ++i) {
    const NamedFile& file = i < 0 ? named : entries[i];
    if (!AreComparable(file.name, settingsFile.name) || !IsSettingsFile(file, settingsFile))
      continue;
    std::string line(" ");
    line.append(file.name).append(" cannot be ").append(i < 0 ? singleRole : listRole);
    WriteMessageLine(console, line + ": it is the settings file", Bell::kSound);
    return false;
  }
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
