/*
 * Steps through UTF-8 text one character at a time. CharacterLength decides each step: it checks a
 * sequence in full and gives 1 for a byte that begins no valid one, so a loop adding its result
 * always advances and never passes the text's end. The functions that count, cut, split or search
 * text build on it, and call it only while bytes remain, since it reads its first byte unchecked.
 */
#include "platform/characters.h"

namespace {

bool IsContinuation(unsigned char c) {
  return (c & 0xC0) == 0x80;
}

}  // namespace

size_t CharacterLength(std::string_view text, size_t at) {
  const unsigned char lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) return 1;
  size_t length;
  // The bounds of the second byte that keep a sequence shortest and within
  // U+10FFFF, surrogates excluded.
  unsigned char low = 0x80, high = 0xBF;
  // C0 and C1 could only begin overlong forms, so they end in the last branch with a stray
  // continuation byte.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 1;
  }
  // A sequence the text's end cuts off counts byte by byte: a final E2 82 is two characters.
  if (text.size() - at < length) return 1;
  const unsigned char second = static_cast<unsigned char>(text[at + 1]);
  if (second < low || second > high) return 1;
  for (size_t i = 2; i < length; ++i)
    if (!IsContinuation(static_cast<unsigned char>(text[at + i]))) return 1;
  return length;
}

size_t CharacterCount(std::string_view text) {
  size_t count = 0;
  for (size_t at = 0; at < text.size(); at += CharacterLength(text, at)) ++count;
  return count;
}

std::string_view WholeCharacters(std::string_view text, size_t capacity) {
  if (text.size() <= capacity) return text;
  size_t end = 0;
  // The text is longer than `capacity`, so `end` stays inside it. With capacity 4 and characters
  // of 3 and 2 bytes, `next` is 3, then 5, and the cut falls at 3.
  for (;;) {
    size_t next = end + CharacterLength(text, end);
    if (next > capacity) break;
    end = next;
  }
  return text.substr(0, end);
}

void CutToWholeCharacters(std::string& text, size_t capacity) {
  text.resize(WholeCharacters(text, capacity).size());
}

std::vector<std::string_view> SplitCharacters(std::string_view text) {
  std::vector<std::string_view> characters;
  for (size_t at = 0; at < text.size();) {
    size_t length = CharacterLength(text, at);
    characters.push_back(text.substr(at, length));
    at += length;
  }
  return characters;
}

bool IsControlCharacter(std::string_view character) {
  // Reads the first byte unchecked: `character` must not be empty.
  const unsigned char lead = static_cast<unsigned char>(character[0]);
  if (character.size() == 1) return lead < 32 || lead == 127 || (lead >= 0x80 && lead <= 0x9F);
  // U+0080 to U+009F are C2 80 to C2 9F.
  return character.size() == 2 && lead == 0xC2 && static_cast<unsigned char>(character[1]) <= 0x9F;
}

bool HoldsControlCharacter(std::string_view text) {
  for (size_t at = 0; at < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[at]);
    if (c >= 32 && c < 127) {
      ++at;  // printable ASCII, the usual case, needs no decoding
      continue;
    }
    size_t length = CharacterLength(text, at);
    if (IsControlCharacter(text.substr(at, length))) return true;
    at += length;
  }
  return false;
}

std::string ShownText(std::string_view text) {
  std::string shown;
  // Enough for the whole result, as "?" replaces one or two bytes.
  shown.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    size_t length = CharacterLength(text, at);
    std::string_view character = text.substr(at, length);
    if (IsControlCharacter(character))
      shown.push_back('?');
    else
      shown.append(character);
    at += length;
  }
  return shown;
}
