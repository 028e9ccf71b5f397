/*
 * Turns a dialogue case into text with one "key: value" line per item, and reads that text back.
 * FormatCase passes values through Escape, or through Hex for the settings bytes, so that a value
 * never breaks its line; ParseCase undoes this with Unescape and Unhex and fills a fresh case key
 * by key. Lines about an entry belong to the entry read last, so the order of lines carries
 * meaning. A key has to change in both functions together, or saved cases stop loading.
 */
#include "dialogue_fuzz/case.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Takes capital letters too, although HexByte writes small ones; -1 marks a character that is no
// hex digit.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string HexByte(unsigned char c) {
  char text[3];
  std::snprintf(text, sizeof text, "%02x", c);
  return text;
}

std::string Numbers(const std::vector<size_t>& numbers) {
  std::string text;
  for (size_t n : numbers) text += (text.empty() ? "" : ",") + std::to_string(n);
  return text;
}

// Takes digits alone, no sign and no blank. Eighteen digits stay below 10^18, so the value fits a
// 64-bit size_t. On a bad character `n` keeps the part read so far.
bool ParseNumber(std::string_view text, size_t& n) {
  if (text.empty() || text.size() > 18) return false;
  n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + static_cast<size_t>(c - '0');
  }
  return true;
}

const char* KindKey(CaseEntry::Kind kind) {
  switch (kind) {
    case CaseEntry::kFile:
      return "file";
    case CaseEntry::kDirectory:
      return "dir";
    case CaseEntry::kLink:
      return "link";
    case CaseEntry::kFifo:
      return "fifo";
  }
  return "file";
}

}  // namespace

// A lone blank is first and last at once and becomes \x20, while "a b" stays as it is. Bytes from
// 0x7f up go out in hex, so a two-byte UTF-8 letter takes eight characters.
std::string Escape(std::string_view bytes) {
  std::string text;
  for (size_t i = 0; i < bytes.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    bool edge = i == 0 || i + 1 == bytes.size();
    if (c == '\n') {
      text += "\\n";
    } else if (c == '\r') {
      text += "\\r";
    } else if (c == '\t') {
      text += "\\t";
    } else if (c == '\\') {
      text += "\\\\";
    } else if ((c == ' ' && !edge) || (c > ' ' && c < 0x7f)) {
      text += static_cast<char>(c);
    } else {
      text += "\\x" + HexByte(c);
    }
  }
  return text;
}

// Accepts more than Escape writes: a raw byte other than a backslash is copied as it stands. On
// failure `bytes` holds the part decoded so far.
bool Unescape(std::string_view text, std::string& bytes) {
  bytes.clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      bytes += text[i];
      continue;
    }
    if (++i == text.size()) return false;
    switch (text[i]) {
      case 'n':
        bytes += '\n';
        break;
      case 'r':
        bytes += '\r';
        break;
      case 't':
        bytes += '\t';
        break;
      case '\\':
        bytes += '\\';
        break;
      case 'x': {
        // A digit past the end counts as -1, like a wrong one. For \x1a the digits give 1 * 16 +
        // 10 = 26. Adding 2 leaves `i` on the second digit, which the loop's own step then passes.
        int high = i + 1 < text.size() ? HexDigit(text[i + 1]) : -1;
        int low = i + 2 < text.size() ? HexDigit(text[i + 2]) : -1;
        if (high < 0 || low < 0) return false;
        bytes += static_cast<char>(high * 16 + low);
        i += 2;
        break;
      }
      default:
        return false;
    }
  }
  return true;
}

std::string Hex(std::string_view bytes) {
  std::string text;
  for (char c : bytes) text += HexByte(static_cast<unsigned char>(c));
  return text;
}

bool Unhex(std::string_view text, std::string& bytes) {
  bytes.clear();
  // An even length keeps text[i + 1] in the loop within bounds.
  if (text.size() % 2 != 0) return false;
  for (size_t i = 0; i < text.size(); i += 2) {
    int high = HexDigit(text[i]), low = HexDigit(text[i + 1]);
    if (high < 0 || low < 0) return false;
    bytes += static_cast<char>(high * 16 + low);
  }
  return true;
}

std::string FormatCase(const DialogueCase& c) {
  std::string text =
      "# A case of the Parvex dialogue fuzzer (tests/dialogue_fuzz): the scratch\n"
      "# directory's files, the settings file, the command line and the typed bytes.\n";
  if (!c.note.empty()) text += "note: " + Escape(c.note) + "\n";
  for (const std::string& a : c.args) text += "arg: " + Escape(a) + "\n";
  for (const CaseEntry& e : c.entries) {
    // The entry's own line goes first, because ParseCase gives mode, data and target to the last
    // entry it has read.
    text += std::string(KindKey(e.kind)) + ": " + Escape(e.path) + "\n";
    if (e.kind == CaseEntry::kFile) {
      if (e.mode != 0644) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%o", e.mode);
        text += std::string("mode: ") + mode + "\n";
      }
      text += "data: " + Escape(e.bytes) + "\n";
    } else if (e.kind == CaseEntry::kLink) {
      text += "target: " + Escape(e.bytes) + "\n";
    }
  }
  if (c.settingsPath) {
    text += "settings: " + Escape(*c.settingsPath) + "\n";
    text += "settings-hex: " + Hex(c.settings) + "\n";
  }
  if (!c.inputPieces.empty()) text += "input-pieces: " + Numbers(c.inputPieces) + "\n";
  if (c.closeOutputAfter)
    text += "close-output-after: " + std::to_string(*c.closeOutputAfter) + "\n";
  for (const auto& [key, value] :
       {std::pair("time-limit", c.timeLimit), std::pair("kill-after", c.killAfter)}) {
    if (!value) continue;
    char seconds[32];
    // %g keeps six significant digits: 0.401 comes back as it was, a longer fraction is rounded.
    std::snprintf(seconds, sizeof seconds, "%g", *value);
    text += std::string(key) + ": " + seconds + "\n";
  }
  // Written even when empty, since ParseCase refuses a text without it. As it stands last, a text
  // cut off before it is refused too.
  text += "typed: " + Escape(c.typed) + "\n";
  return text;
}

// Stops at the first bad line; `c` then holds what the earlier lines gave. A repeated arg or entry
// adds one more, a repeated note or typed line replaces the earlier value.
bool ParseCase(std::string_view text, DialogueCase& c, std::string& error) {
  c = DialogueCase();
  bool typedSeen = false;
  size_t lineNumber = 0;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    ++lineNumber;
    // Lets a file with \r\n line ends load. A carriage return that belongs to a value survives,
    // because Escape spells it as \r.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line[0] == '#') continue;
    size_t colon = line.find(": ");
    std::string_view key = line.substr(0, colon);
    std::string_view raw = colon == std::string_view::npos ? "" : line.substr(colon + 2);
    // An empty value is written as "typed: "; the line still reads when its closing blank has been
    // stripped.
    if (colon == std::string_view::npos && line.back() == ':')
      key = line.substr(0, line.size() - 1);
    std::string value;
    auto fail = [&](const std::string& why) {
      error = "line " + std::to_string(lineNumber) + ": " + why;
      return false;
    };
    if (key == "settings-hex") {
      if (!Unhex(raw, value)) return fail("bad hex");
    } else if (!Unescape(raw, value)) {
      return fail("bad escape");
    }
    if (key == "note") {
      c.note = value;
    } else if (key == "arg") {
      c.args.push_back(value);
    } else if (key == "file" || key == "dir" || key == "link" || key == "fifo") {
      CaseEntry e;
      e.kind = key == "file"   ? CaseEntry::kFile
               : key == "dir"  ? CaseEntry::kDirectory
               : key == "link" ? CaseEntry::kLink
                               : CaseEntry::kFifo;
      e.path = value;
      c.entries.push_back(e);
    } else if (key == "mode" || key == "data" || key == "target") {
      if (c.entries.empty()) return fail(std::string(key) + " before its entry");
      CaseEntry& e = c.entries.back();
      if (key == "mode") {
        char* rest = nullptr;
        long mode = std::strtol(value.c_str(), &rest, 8);
        // strtol stops at the first character that is not octal, so 648 leaves "8" over and is
        // refused. An empty value leaves nothing over and needs its own test.
        if (value.empty() || *rest != '\0' || mode < 0 || mode > 07777) return fail("bad mode");
        e.mode = static_cast<int>(mode);
      } else {
        e.bytes = value;
      }
    } else if (key == "settings") {
      c.settingsPath = value;
    } else if (key == "settings-hex") {
      c.settings = value;
    } else if (key == "input-pieces") {
      std::string_view rest = raw;
      while (!rest.empty()) {
        size_t comma = rest.find(',');
        size_t n = 0;
        if (!ParseNumber(rest.substr(0, comma), n)) return fail("bad input piece");
        c.inputPieces.push_back(n);
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
      }
    } else if (key == "close-output-after") {
      size_t n = 0;
      if (!ParseNumber(raw, n)) return fail("bad byte count");
      c.closeOutputAfter = n;
    } else if (key == "time-limit" || key == "kill-after") {
      char* rest = nullptr;
      double seconds = std::strtod(value.c_str(), &rest);
      // The negated comparison also refuses NaN, which strtod can read.
      if (value.empty() || *rest != '\0' || !(seconds > 0)) return fail("bad number of seconds");
      (key == "time-limit" ? c.timeLimit : c.killAfter) = seconds;
    } else if (key == "typed") {
      c.typed = value;
      typedSeen = true;
    } else {
      return fail("unknown key '" + std::string(key) + "'");
    }
  }
  if (!typedSeen) {
    error = "no typed line";
    return false;
  }
  return true;
}
