// Runs of plain lines taken from a text reader's buffer at once, for line
// collection (Combine and Custom Split), which copies most lines unchanged:
// far fewer steps per line than reading them one by one. The rule says which
// lines the collectors can take without looking at each.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "text/text_reader.h"
#include "text/text_writer.h"

// Which lines ReadPlainLines may take. They are always whole lines that stand
// in the reader's buffer, all ended alike (all by carriage return + line feed,
// or all by line feed alone), none holding a character 26.
struct PlainLineRule {
  size_t maxLines = SIZE_MAX;  // at most this many
  int refusedFirst = -1;       // none begins with this character (-1: none is refused)
  bool spacedEmpty = false;    // the first and the last not empty, no two empty lines together
};

// Takes at once the lines that follow in the reader's buffer and qualify
// under `rule` (up to kPlainLinesBytes of the source), and writes each,
// followed by carriage return + line feed, to `out`, which has room for
// kPlainLinesRoom bytes; `written` gives how many of them the lines took.
// Returns their number and notes the end of the text as ReadLinePiece does.
// Takes none when the next line does not qualify or does not stand whole in
// the buffer; the caller then reads it with ReadLinePiece. Uses the fast
// build of the block routines when the reader says so (see byte_blocks.h);
// both builds take the same lines.
size_t ReadPlainLines(TextReader& reader, const PlainLineRule& rule, char* out, size_t& written);

// The most source bytes one call takes, and the room its lines need then;
// with the empty line a caller may write before them, within kMaxWriteRoom.
inline constexpr size_t kPlainLinesBytes = (kMaxWriteRoom - 256) / 2;
inline constexpr size_t kPlainLinesRoom = 2 * kPlainLinesBytes + 128;
