#include "console/command_parameter.h"

#include <algorithm>

#include "console/fatal_error.h"
#include "console/text.h"
#include "platform/file_names.h"

bool GetSingleParameter(Console& console, const CommandLine& commandLine, std::string& parameter,
                        size_t capacity) {
  int count = ParameterCount(commandLine);
  if (count == 0) return false;
  if (count > 1) FatalError(console, " program was given more than one input parameter");
  parameter = ParameterAt(commandLine, 1);
  // Cut to fit, it would name another file.
  if (parameter.size() > capacity)
    FatalError(console, " program was given a name longer than a name can be (" +
                            std::to_string(capacity) + " bytes): " + parameter);
  return true;
}

std::string DirectoryPart(std::string_view path) {
  // FindLastChar's position counts from 1, so it is also the length of the part.
  int last = 0;
  for (char separator : {'/', '\\'})
    if (IsDirectorySeparator(separator)) last = std::max(last, FindLastChar(separator, path));
  return std::string(path.substr(0, std::min(last, 127)));
}
