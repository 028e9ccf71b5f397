// How this platform writes file names.
#pragma once

#include <string_view>

// True for a directory separator: "/", and on Windows also the backslash,
// which is the separator there.
bool IsDirectorySeparator(char c);

// A typed name without one pair of double quotes that encloses it whole, as
// Windows copies a path, where no name can hold '"'; elsewhere, or for any
// other text, the text itself.
std::string_view WithoutNameQuotes(std::string_view typed);

// True where file names are case-blind (Windows): the command-line parameter
// is then lower-cased, as names that differ only in case name one file.
bool FileNamesAreCaseBlind();
