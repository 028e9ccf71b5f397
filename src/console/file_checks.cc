/*
 * The checks that end the program or ask the file system first pass the name through UsableName,
 * so an unusable one stops the run before any file is looked for or created.
 */
#include "console/file_checks.h"

#include <string>

#include "console/fatal_error.h"
#include "platform/directory.h"

namespace {

std::string UsableName(Console& console, std::string_view name) {
  if (!UsableFileName(name)) FatalError(console, "***bad file name");
  return std::string(name);
}

}  // namespace

bool UsableFileName(std::string_view name) {
  // The empty test must come first: name[0] may not be read in an empty view.
  return !name.empty() && name[0] != ' ' && name[0] != '*';
}

void RequireUsableName(Console& console, std::string_view name) {
  (void)UsableName(console, name);
}

bool FileExists(Console& console, std::string_view name) {
  return FindOrdinaryFile(UsableName(console, name));
}

bool SourceFileExists(Console& console, std::string_view name) {
  return IsOrdinaryFile(UsableName(console, name));
}

bool CanCreateFile(Console& console, std::string_view name, bool& existed) {
  existed = false;
  std::string path = UsableName(console, name);
  // A match returns before the probe below, so only a file created here is ever erased.
  if (FindOrdinaryFile(path)) {
    existed = true;
    return true;
  }
  bool created = false;
  int result = CreateEmptyFile(path, created);
  if (!created) return false;           // also when an entry of that name exists: it is left alone
  ReportIoError(console, 204, result);  // 204: the program's own place number
  return EraseFile(path) == 0;
}
