// How this platform writes file names.
#pragma once

// True for a directory separator: "/", and on Windows also the backslash,
// which is the separator there.
bool IsDirectorySeparator(char c);

// True where file names are case-blind (Windows): the command-line parameter
// is then lower-cased, as names that differ only in case name one file.
bool FileNamesAreCaseBlind();
