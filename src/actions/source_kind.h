// Sources that are not text. A compressed file, an archive or UTF-16 text is
// known by its first bytes and refused, rather than cut into garbage; the
// same bytes further on are text like any other.
#pragma once

#include <string>
#include <string_view>

#include "platform/text_file.h"

// Empty when a file that begins with `start` may be text; otherwise the line
// that refuses it: "NAME is gzip-compressed, not text: decompress it first".
std::string NotTextRefusal(std::string_view name, std::string_view start);

// The same for the source `reader` has just opened, from the bytes its first
// read brought (then all of BufferedText): nothing more is read.
inline std::string NotTextRefusal(std::string_view name, const TextReader& reader) {
  return NotTextRefusal(name, BufferedText(reader));
}
