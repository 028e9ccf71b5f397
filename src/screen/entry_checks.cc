#include "screen/entry_checks.h"

#include "console/file_checks.h"
#include "console/message_line.h"
#include "console/replies.h"
#include "console/underwrite.h"
#include "settings/settings.h"

namespace {

// The file tests end the program on a name that is empty or begins with a
// blank or "*"; such a name (only ever typed as item data) simply fails.
bool Testable(std::string_view name) {
  return !name.empty() && name[0] != ' ' && name[0] != '*';
}

// Asks whether to edit the rejected name again. No leads to the exclude
// question, where yes excludes the name and no ends the program.
bool TryAgain(Console& console, std::string_view question, std::string& name) {
  ConsoleEndLine(console);
  ConsoleWrite(console, question);
  if (ReadYesNo(console)) return true;
  ConsoleEndLine(console);
  ConsoleWrite(console, " Exclude this file? y/n > ");
  if (!ReadYesNo(console)) QuitProgram(console);
  name.assign(1, kExcludedName[0]);
  return false;
}

}  // namespace

void CheckSourceEntry(Console& console, std::string_view label, std::string& name) {
  for (;;) {
    if (name == kExcludedName) return;
    UnderwriteEdit(console, label, name, kNameCapacity);
    if (name == kExcludedName) return;
    // A new list entry left empty: nothing was named, so nothing is added.
    if (name.empty()) {
      name.assign(1, kExcludedName[0]);
      return;
    }
    if (Testable(name) && SourceFileExists(console, name)) return;
    if (!TryAgain(console, " File " + name + " could not be found. Try again? y/n > ", name))
      return;
  }
}

void CheckDestinationEntry(Console& console, std::string_view label, std::string& name) {
  for (;;) {
    if (name == kExcludedName) return;
    UnderwriteEdit(console, label, name, kNameCapacity);
    if (name == kExcludedName) return;
    bool existed = false;
    if (Testable(name) && CanCreateFile(console, name, existed)) {
      if (existed) {
        WriteMessageLine(console, " Warning: file " + name + " already exists", Bell::kSound);
      }
      return;
    }
    std::string question = name.empty()
                               ? std::string(" Type an * to clear a file name. Try again ? y/n > ")
                               : " File " + name + " has bad path. Try again? y/n > ";
    if (!TryAgain(console, question, name)) return;
  }
}
