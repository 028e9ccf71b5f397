// The blank normal form (console/text.h) of a source line, written as the
// line comes in pieces. Every source line of a Split that is not already in
// that form comes here; the scan of Split's fast path (game_scan.cc) finds
// those lines by the rule below, 64 bytes at a time.
#pragma once

#include <cstddef>
#include <string_view>

#include "console/text.h"

// What has been written so far of the normal form of a text that comes in
// pieces.
struct BlankNormalizing {
  bool started = false;       // a character other than a blank or tab has been written
  bool blankPending = false;  // blanks or tabs followed it; one blank is written before the next
};
// Writes the normal form of the next piece to `out`, which has room for one
// byte more than the piece; gives the bytes written. Blanks at the end of a
// piece are left pending for the next, so none ends the whole text.
size_t NormalizeBlanksPiece(BlankNormalizing& state, std::string_view piece, char* out);

// A line in normal form holds no tab, no blank at its start or after another
// blank (blanks to drop), and no blank at its end.

// The rule for a block of source lines over a build of the block routines
// (byte_blocks.h), each byte beside the byte before it (`before`); a line
// begins after a line feed. The blanks to drop:
template <class B>
inline typename B::Lanes BlanksToDrop(const typename B::Lanes& bytes,
                                      const typename B::Lanes& before) {
  return B::And(B::Equal(bytes, kBlank), B::Or(B::Equal(before, kBlank), B::Equal(before, '\n')));
}
// The other bytes out of normal form: a tab, and the end of a line's text
// (`contentEnds`, the carriage return or line feed of its line end) right
// after a blank.
template <class B>
inline typename B::Lanes OtherBlankFaults(const typename B::Lanes& bytes,
                                          const typename B::Lanes& before,
                                          const typename B::Lanes& contentEnds) {
  return B::Or(B::And(contentEnds, B::Equal(before, kBlank)), B::Equal(bytes, kTab));
}
