// The lines of a text as the reader is to give them, split the simple way:
// carriage return, carriage return + line feed and line feed each end a
// line, a character 26 ends the text, and an empty text is one empty line.
#pragma once

#include <string>
#include <vector>

inline std::vector<std::string> ReferenceLines(const std::string& bytes) {
  std::string text = bytes.substr(0, bytes.find('\x1a'));
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') {
      line += text[i];
      continue;
    }
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    lines.push_back(line);
    line.clear();
  }
  if (!line.empty() || lines.empty()) lines.push_back(line);
  return lines;
}
