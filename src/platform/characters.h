// Characters of the program's text. Text is UTF-8 everywhere (on Windows
// the console's UTF-16 is converted at its edge): a character is one valid
// UTF-8 sequence, and a byte that begins none counts as one character of its
// own, so a name in an older one-byte encoding still works character by
// character.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The bytes (1 to 4) of the character that begins at `at`; `at` lies in the text.
size_t CharacterLength(std::string_view text, size_t at);

// How many characters the text holds.
size_t CharacterCount(std::string_view text);

// The longest start of the text that holds at most `capacity` bytes and ends
// after a whole character: a cut falls before the first character that does
// not fit.
std::string_view WholeCharacters(std::string_view text, size_t capacity);
void CutToWholeCharacters(std::string& text, size_t capacity);

// The text's characters, each as the bytes it is made of.
std::vector<std::string_view> SplitCharacters(std::string_view text);

// True for a character (one piece that SplitCharacters gives) that makes a
// terminal act rather than show: bytes below 32, 127, the controls U+0080 to
// U+009F, and the lone bytes 0x80 to 0x9F (0x9B starts a control sequence on
// some terminals).
bool IsControlCharacter(std::string_view character);

// The text with each control character shown as "?"; the rest is unchanged.
std::string ShownText(std::string_view text);
// True when ShownText would change the text.
bool HoldsControlCharacter(std::string_view text);
