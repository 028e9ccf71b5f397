/*
 * Normalizes, searches, converts and replaces text byte by byte. Picking and counting words both
 * start from a copy in blank normal form, where exactly one blank stands between two words, so
 * finding or counting blanks is enough. The searches exchange positions counted from 1 and turn
 * them into indexes only at the string itself. Of the two replacements, one resizes a std::string
 * and cuts it to a limit, while the other writes into buffers whose room the caller must provide.
 */
#include "console/text.h"

#include <cstdio>
#include <cstring>

#include "platform/characters.h"

namespace {

// Writes the normal form of [text, text + size) over itself; gives its
// length. Every character is written and the position moves on unless the
// character is a blank that would begin the text or follow another.
size_t NormalizeInPlace(char* text, size_t size) {
  size_t out = 0;
  bool afterBlank = true;  // at the start a blank is dropped too
  for (size_t i = 0; i < size; ++i) {
    char c = text[i];
    bool space = IsBlankOrTab(c);
    text[out] = space ? kBlank : c;
    // A blank that is not wanted is written but not counted, so the next character overwrites it:
    // " a<tab> b " gives "a b " here, with out at 4. Since out never passes i, no unread character
    // is lost.
    out += !(space && afterBlank);
    afterBlank = space;
  }
  // Runs are already single, so at most one blank is left at the end.
  if (out > 0 && text[out - 1] == kBlank) --out;
  return out;
}

}  // namespace

void NormalizeBlanks(std::string& text) {
  text.resize(NormalizeInPlace(text.data(), text.size()));
}

bool IsAllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (!IsDigit(c)) return false;
  return true;
}

void LowerCaseAscii(std::string& text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = c - 'A' + 'a';
}

int CompareNoCase(std::string_view a, std::string_view b) {
  auto upper = [](char c) -> unsigned char {
    // Unsigned bytes make those above 127 sort after ASCII even where char is signed.
    return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : static_cast<unsigned char>(c);
  };
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    unsigned char x = upper(a[i]), y = upper(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

int FindCharFrom(char c, int start, std::string_view text) {
  if (start < 1 || text.empty() || static_cast<size_t>(start) > text.size()) return -1;
  size_t at = text.find(c, start - 1);
  return at == std::string_view::npos ? -1 : static_cast<int>(at) + 1;
}

int FindLastChar(char c, std::string_view text) {
  int last = 0;
  // When the last match is the final character, at + 1 lies past the end and the search gives -1,
  // which ends the loop.
  for (int at = FindCharFrom(c, 1, text); at > 0; at = FindCharFrom(c, at + 1, text)) last = at;
  return last;
}

std::string WordAt(std::string_view text, int n) {
  std::string normal(text);
  NormalizeBlanks(normal);
  if (normal.empty() || n < 1) return {};
  size_t begin = 0;
  for (int word = 1; word < n; ++word) {
    // Steps past one blank for each word skipped: for word 2 of "ab cd" the blank is at 2 and
    // begin becomes 3.
    begin = normal.find(' ', begin);
    if (begin == std::string::npos) return {};
    ++begin;
  }
  size_t end = normal.find(' ', begin);
  return normal.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

int WordCount(std::string_view text) {
  std::string normal(text);
  NormalizeBlanks(normal);
  if (normal.empty()) return 0;
  int blanks = 0;
  for (char c : normal) blanks += c == ' ';
  return blanks + 1;
}

void PadRight(std::string& text, int width, char fill) {
  if (width < 0) width = 0;
  if (width > 255) width = 255;
  text.resize(width, fill);
}

int32_t TextToInt(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == text.size()) return 0;
  int64_t value = 0;
  for (; i < text.size(); ++i) {
    if (!IsDigit(text[i])) return 0;
    value = value * 10 + (text[i] - '0');
    // Lets 2147483648 through, since with a minus sign it is in range; the check after the loop
    // refuses it without one. Testing at each digit also keeps a long number from overflowing the
    // 64-bit value.
    if (value > int64_t{INT32_MAX} + 1) return 0;
  }
  if (negative) value = -value;
  if (value > INT32_MAX || value < INT32_MIN) return 0;
  return static_cast<int32_t>(value);
}

std::string ZeroPaddedNumber(int16_t n, int width) {
  if (width <= 0) return {};
  std::string digits = std::to_string(n);
  if (digits.size() > static_cast<size_t>(width)) return std::string(std::min(width, 16), '*');
  std::string s = std::string(width - digits.size(), ' ') + digits;
  if (n >= 0) {
    for (char& c : s) {
      if (c != ' ') break;
      c = '0';
    }
  } else if (s[0] != '-') {
    // The sign moves to the front and the blanks and old sign behind it become zeros: -5 in width
    // 4 goes from "  -5" to "-005".
    s[0] = '-';
    for (size_t i = 1; i < s.size() && (s[i] == ' ' || s[i] == '-'); ++i) s[i] = '0';
  }
  return s;
}

bool ReplaceFirst(std::string_view newText, std::string_view oldText, std::string& text,
                  size_t capacity) {
  if (oldText.empty()) return false;
  size_t at = text.find(oldText);
  if (at == std::string::npos) return false;
  // One character for one leaves the length alone, so no cut is needed.
  if (newText.size() == 1 && oldText.size() == 1) {
    text[at] = newText[0];
    return true;
  }
  // A caller replacing until false with a new text that contains the old one
  // at its start would never stop; this stops it once the text is full.
  if (text.size() >= 255 && newText.size() >= oldText.size() &&
      newText.substr(0, oldText.size()) == oldText) {
    text = "***programmer error***";
    return false;
  }
  text.replace(at, oldText.size(), newText);
  // 255 is the ceiling even when the caller gives a larger capacity.
  CutToWholeCharacters(text, std::min<size_t>(capacity, 255));
  return true;
}

bool ReplaceFirstZ(const char* newText, const char* oldText, char* text, char* work) {
  size_t oldSize = std::strlen(oldText), newSize = std::strlen(newText);
  size_t textSize = std::strlen(text);
  if (oldSize == 0 || oldSize > textSize) return false;
  char* at = std::strstr(text, oldText);
  if (at == nullptr) return false;
  size_t before = at - text;
  size_t afterSize = textSize - before - oldSize + 1;  // with the terminator
  // A longer text would overwrite the tail before it is copied, hence the detour through work.
  // Both buffers need room for the whole result: "b" to "xyz" in "abcd" takes 1 + 3 + 3 = 7 bytes,
  // terminator included.
  if (newSize > oldSize) {
    std::memcpy(work, text, before);
    std::memcpy(work + before, newText, newSize);
    std::memcpy(work + before + newSize, at + oldSize, afterSize);
    std::memcpy(text, work, before + newSize + afterSize);
  } else {
    std::memcpy(at, newText, newSize);
    // The tail slides left over itself, so the ranges may overlap and memcpy would not do; with
    // equal sizes it stays where it is.
    if (newSize < oldSize) std::memmove(at + newSize, at + oldSize, afterSize);
  }
  return true;
}
