// Reading a text reader's lines whole, through the calls the actions make.
#pragma once

#include <string>

#include "actions/plain_lines.h"
#include "text/text_reader.h"

// The next line whole, its pieces joined (see ReadLinePiece).
inline std::string ReadLine(TextReader& reader) {
  std::string line;
  for (bool ended = false; !ended;) line += ReadLinePiece(reader, ended);
  return line;
}

// The lines ReadPlainLines takes next, each ended by CR LF.
inline size_t ReadPlainLinesInto(TextReader& reader, const PlainLineRule& rule, std::string& out) {
  std::string room(kPlainLinesRoom, '\0');
  size_t written = 0;
  size_t count = ReadPlainLines(reader, rule, room.data(), written);
  out.append(room, 0, written);
  return count;
}
