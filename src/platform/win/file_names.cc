// File names on Windows: the backslash separates directories, and the file
// system takes "/" as one too; names are case-blind.
#include "platform/file_names.h"

bool IsDirectorySeparator(char c) {
  return c == '\\' || c == '/';
}

bool FileNamesAreCaseBlind() {
  return true;
}
