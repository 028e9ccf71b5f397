// Sources that are not text. The text reader decodes a compressed source
// of a kind this build reads (text/decode/); its text, or a plain file, is
// then looked at once: a compressed file, an archive or UTF-16 or UTF-32 text
// is known by its first bytes and refused, rather than cut into garbage; the
// same bytes further on are text like any other. A UTF-8 byte-order mark at
// a source's start is not text either: it is passed over.
#pragma once

#include <string>
#include <string_view>

#include "text/text_reader.h"

// Empty when a file that begins with `start` may be text; otherwise the line
// that refuses it: "NAME is gzip-compressed, not text: decompress it first".
std::string NotTextRefusal(std::string_view name, std::string_view start);

// The same for the source `reader` has just opened, from its first bytes,
// however many reads they take; also the line that refuses a compressed
// source whose decoder needs more than Parvex gives, before any text. When it may be text, a UTF-8
// byte-order mark at its start is passed over, so that its text begins after it.
std::string CheckSourceStart(std::string_view name, TextReader& reader);
