// File names on POSIX: "/" separates directories, and case counts.
#include "platform/file_names.h"

bool IsDirectorySeparator(char c) {
  return c == '/';
}

bool FileNamesAreCaseBlind() {
  return false;
}
