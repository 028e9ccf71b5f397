// The normal form of a source line's blanks, written as the line comes in
// pieces: tabs become blanks, blanks at both ends go, runs of blanks become
// one (the same form as NormalizeBlanks, console/text.h, gives a typed line).
// Every source line of a Split that is not already in that form comes here.
#pragma once

#include <cstddef>
#include <string_view>

// What has been written so far of the normal form of a text that comes in
// pieces.
struct BlankNormalizing {
  bool started = false;    // a character other than a blank or tab has been written
  bool blankOwed = false;  // blanks or tabs followed it; one blank is written before the next
};
// Writes the normal form of the next piece to `out`, which has room for one
// byte more than the piece; gives the bytes written. Blanks at the end of a
// piece are owed to the next, so none ends the whole text.
size_t NormalizeBlanksPiece(BlankNormalizing& state, std::string_view piece, char* out);
