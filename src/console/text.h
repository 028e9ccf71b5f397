// Text helpers for typed lines, file names, source lines and the stored
// settings text. Positions count from 1. A blank is character 32 and a tab
// character 9; nothing else is white space. Case mapping touches ASCII letters only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The blank normal form: tabs become blanks, blanks at both ends go, runs of
// blanks become one; a text already in it is not rewritten. A source line's
// pieces are put in it by NormalizeBlanksPiece (actions/source_line_blanks.h).
inline constexpr char kBlank = ' ', kTab = '\t';
inline bool IsBlankOrTab(char c) {
  return c == kBlank || c == kTab;
}
void NormalizeBlanks(std::string& text);

inline bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
// True when the text is not empty and holds digits only.
bool IsAllDigits(std::string_view text);

void LowerCaseAscii(std::string& text);
// -1, 0 or 1, comparing upper-cased bytes as unsigned values; a prefix is smaller.
int CompareNoCase(std::string_view a, std::string_view b);

// Position of `c` at or after `start`; -1 when none, or start is below 1 or past the end.
int FindCharFrom(char c, int start, std::string_view text);
// Position of the last `c`; 0 when none.
int FindLastChar(char c, std::string_view text);

// The n-th blank-separated word of the text's normal form (empty when none).
std::string WordAt(std::string_view text, int n);
// The number of words of the text's normal form.
int WordCount(std::string_view text);

// Sets the length to exactly `width` (at most 255): cuts, or fills with `fill`.
void PadRight(std::string& text, int width, char fill = ' ');

// The decimal value of the text (leading blanks, an optional sign, digits,
// nothing after them, in 32-bit range); 0 for any other text.
int32_t TextToInt(std::string_view text);

// n in exactly `width` characters with leading zeros; asterisks when it does not fit.
std::string ZeroPaddedNumber(int16_t n, int width);

// Replaces the first `oldText` in `text` by `newText`; false when there is none.
// The result keeps at most `capacity` characters; see the guard case in the source.
bool ReplaceFirst(std::string_view newText, std::string_view oldText, std::string& text,
                  size_t capacity = 255);

// Replaces the first `oldText` in the zero-terminated `text` by `newText`;
// false when there is none. A longer new text is built in `work`, which may
// be null only when `newText` is not longer than `oldText`.
bool ReplaceFirstZ(const char* newText, const char* oldText, char* text, char* work);
