#include "actions/numbered_names.h"

#include "console/text.h"
#include "platform/file_names.h"

namespace {

// Where the file name begins: after the last directory separator.
size_t FileNameStart(std::string_view name) {
  size_t start = name.size();
  while (start > 0 && !IsDirectorySeparator(name[start - 1])) --start;
  return start;
}

// The position of the file name's dot (from `start`), or the name's end.
size_t DotOf(std::string_view name, size_t start) {
  size_t at = start;
  while (at < name.size() && name[at] == '.') ++at;  // a leading dot is the name's own
  size_t dot = name.find('.', at);
  return dot == std::string_view::npos ? name.size() : dot;
}

bool EndsWithCaseBlind(std::string_view text, std::string_view tail) {
  if (text.size() < tail.size()) return false;
  std::string end(text.substr(text.size() - tail.size()));
  LowerCaseAscii(end);
  return end == tail;
}

}  // namespace

std::string NextNumberedName(std::string_view previous) {
  const size_t dot = DotOf(previous, FileNameStart(previous));
  size_t digits = dot;
  while (digits > FileNameStart(previous) && IsDigit(previous[digits - 1])) --digits;
  std::string number(previous.substr(digits, dot - digits));
  if (number.empty()) number = "01";
  // Raised as written, digit by digit: a number of any length.
  size_t at = number.size();
  while (at > 0 && number[at - 1] == '9') number[--at] = '0';
  if (at == 0)
    number.insert(number.begin(), '1');
  else
    ++number[at - 1];
  return std::string(previous.substr(0, digits)) + number + std::string(previous.substr(dot));
}

std::string FirstNumberedName(std::string_view source, bool standardInput) {
  if (standardInput) return "games01.pgn";
  std::string_view name = source.substr(FileNameStart(source));
  for (std::string_view suffix : {".gz", ".zst", ".bz2", ".xz", ".zip"}) {
    if (name.size() > suffix.size() && EndsWithCaseBlind(name, suffix)) {
      name.remove_suffix(suffix.size());
      break;
    }
  }
  return std::string(name.substr(0, DotOf(name, 0))) + "01.pgn";
}
