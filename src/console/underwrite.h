// The underwrite editor: a short text is shown on one line and the user types
// corrections on the next, each character under the one it changes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/console.h"

// Lets the user edit `text` (`capacity` bytes kept, whole characters; the
// label and each typed line are cut to as many) shown after
// `label`, pass by pass, until an empty line accepts it. Positions count
// characters, not bytes: a typed character replaces the one above it, a
// blank keeps it, an asterisk blanks it out, blanks at the end of the line
// delete; a complete name ending in a three-character extension
// replaces the whole text. An edit that leaves the text empty restores the
// text it started with. A line of just "*", "q" or "Q" ends the editing with
// the text "*" or "Q".
void UnderwriteEdit(Console& console, std::string_view label, std::string& text, size_t capacity);

// Merges one underwrite line into `text` by the rules above, without the
// restore of the starting text; the text is left in normal form.
void MergeUnderwrite(std::string_view typed, std::string& text, size_t capacity);
