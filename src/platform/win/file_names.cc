// File names on Windows: the backslash separates directories, and the file
// system takes "/" as one too; names are case-blind.
#include "platform/file_names.h"

bool IsDirectorySeparator(char c) {
  return c == '\\' || c == '/';
}

std::string_view WithoutNameQuotes(std::string_view typed) {
  if (typed.size() < 2 || typed.front() != '"' || typed.back() != '"') return typed;
  std::string_view inner = typed.substr(1, typed.size() - 2);
  return inner.find('"') == std::string_view::npos ? inner : typed;
}

bool FileNamesAreCaseBlind() {
  return true;
}
