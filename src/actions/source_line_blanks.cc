#include "actions/source_line_blanks.h"

#include <bit>
#include <cstring>

#include "text/byte_blocks.h"

namespace {

// Position of the first tab, of a blank that begins the text or of a blank
// right after another; the size when there is none. What comes before it is
// in normal form but for perhaps a blank at its end. Sixteen bytes are
// looked at a step, as a source line may be long.
size_t FirstFault(std::string_view text) {
  if (text.empty() || text[0] == kBlank) return 0;
  // Bits of the faults in the sixteen bytes at `bytes`; a blank pair that
  // straddles two steps lies within one, as the steps overlap by a byte.
  auto faults = [](const char* bytes) {
    unsigned blanks = BitsOf16(bytes, kBlank);
    return BitsOf16(bytes, kTab) | (blanks & (blanks << 1));
  };
  if (text.size() < 16) {
    char padded[16] = {};
    std::memcpy(padded, text.data(), text.size());
    unsigned found = faults(padded);
    return found ? std::countr_zero(found) : text.size();
  }
  for (size_t at = 0;; at += 15) {
    if (at + 16 > text.size()) at = text.size() - 16;
    if (unsigned found = faults(text.data() + at)) return at + std::countr_zero(found);
    if (at + 16 == text.size()) return text.size();
  }
}

}  // namespace

size_t NormalizeBlanksPiece(BlankNormalizing& state, std::string_view piece, char* out) {
  size_t written = 0;
  for (size_t i = 0; i < piece.size();) {
    if (IsBlankOrTab(piece[i])) {
      state.blankPending = state.started;
      ++i;
      continue;
    }
    if (state.blankPending) out[written++] = kBlank;
    state.blankPending = false;
    state.started = true;
    // The stretch up to the next fault is in normal form but for perhaps one
    // blank at its end, which is left pending rather than written.
    size_t stretch = FirstFault(piece.substr(i));
    std::memcpy(out + written, piece.data() + i, stretch);
    written += stretch;
    i += stretch;
    if (out[written - 1] == kBlank) {
      --written;
      state.blankPending = true;
    }
  }
  return written;
}
