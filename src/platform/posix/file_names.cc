// File names on POSIX: "/" separates directories, and case counts.
#include "platform/file_names.h"

bool IsDirectorySeparator(char c) {
  return c == '/';
}

// A POSIX name may hold '"': quotes are part of what was typed.
std::string_view WithoutNameQuotes(std::string_view typed) {
  return typed;
}

bool FileNamesAreCaseBlind() {
  return false;
}
