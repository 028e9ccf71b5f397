/*
 * Keeps one status line up to date on a terminal. StartProgress resets the state and draws,
 * UpdateProgress adds the time passed and redraws when due, and Draw writes the text of
 * ProgressText over the one in `shown`. A null `console` marks the line as inert, and the later
 * calls then do nothing.
 */
#include "console/progress_line.h"

#include <algorithm>

#include "platform/clock.h"

namespace {

constexpr long kDay = 24L * 60 * 60 * 100;
constexpr long kRedrawHundredths = 10;

long HundredthsOfDay() {
  TimeOfDay t = GetTimeOfDay();
  return ((t.hour * 60L + t.minute) * 60 + t.second) * 100 + t.hundredths;
}

// A count of bytes: "512 B", or one decimal (cut, not rounded) of the largest
// binary unit that keeps it under 1024: "12.3 MiB".
std::string Bytes(uint64_t bytes) {
  static constexpr const char* kUnits[] = {"B", "KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
  int unit = 0;
  while (unit < 6 && (bytes >> (10 * (unit + 1))) != 0) ++unit;
  if (unit == 0) return std::to_string(bytes) + " B";
  uint64_t whole = bytes >> (10 * unit);
  // The ten bits below the whole part give the decimal: 1536 bytes have unit 1, whole 1 and a rest
  // of 512, and 512 * 10 / 1024 is 5, so "1.5 KiB".
  uint64_t tenths = ((bytes >> (10 * (unit - 1))) & 1023) * 10 / 1024;
  return std::to_string(whole) + "." + std::to_string(tenths) + " " + kUnits[unit];
}

// "0:04", "12:30", "1:02:03".
std::string Duration(uint64_t seconds) {
  auto two = [](uint64_t n) { return std::string(n < 10 ? 1 : 0, '0') + std::to_string(n); };
  if (seconds < 3600) return std::to_string(seconds / 60) + ":" + two(seconds % 60);
  return std::to_string(seconds / 3600) + ":" + two(seconds / 60 % 60) + ":" + two(seconds % 60);
}

// The line's own writes, made without the console's hook, which would clear
// it first.
struct OwnWrites {
  explicit OwnWrites(Console& c) : console(c), hook(c.beforeText) { c.beforeText = nullptr; }
  ~OwnWrites() { console.beforeText = hook; }
  Console& console;
  void (*hook)(void*);
};

void Draw(ProgressLine& line) {
  std::string text =
      ProgressText(line.read, line.size, line.written, line.unit, line.elapsed, line.width);
  // Set even when the text is unchanged, so the next attempt also waits a full interval.
  line.drawnAt = line.elapsed;
  if (text == line.shown) return;
  Console& console = *line.console;
  OwnWrites own(console);
  ConsoleCarriageReturn(console);
  ConsoleWrite(console, text);
  // Blanks over what is left of a longer text before it.
  if (line.shown.size() > text.size())
    ConsoleWrite(console, std::string(line.shown.size() - text.size(), ' '));
  ConsoleFlush(console);
  line.shown = std::move(text);
}

}  // namespace

std::string ProgressText(uint64_t read, uint64_t size, uint64_t written, std::string_view unit,
                         long elapsedHundredths, size_t width) {
  std::string parts[4];
  parts[0] = Bytes(read);
  parts[0].insert(0, 1, ' ');
  if (size == kUnknownSize) {
    parts[0] += " read";
  } else {
    // An empty source counts as done, which avoids dividing by zero; the min holds the figure at
    // 100 when more is read than `size`.
    uint64_t percent =
        size == 0 ? 100 : static_cast<uint64_t>(100.0L * std::min(read, size) / size);
    parts[0] += " of " + Bytes(size) + " (" + std::to_string(percent) + "%)";
  }
  parts[2] = std::to_string(written) + " " + std::string(unit);
  if (elapsedHundredths > 0 && read > 0) {
    long double perSecond = 100.0L * read / elapsedHundredths;
    parts[1] = Bytes(static_cast<uint64_t>(perSecond)) + "/s";
    // Without read <= size the unsigned subtraction below would wrap to a huge time.
    if (size != kUnknownSize && read <= size)
      parts[3] = Duration(static_cast<uint64_t>((size - read) / perSecond + 0.5L)) + " left";
  }
  // A later part that does not fit is skipped, yet a shorter one after it may still be added.
  std::string text = parts[0].substr(0, width);
  for (int i = 1; i < 4; ++i)
    if (!parts[i].empty() && text.size() + 2 + parts[i].size() <= width) text += ", " + parts[i];
  return text;
}

void StartProgress(ProgressLine& line, Console& console, uint64_t size, std::string_view unit,
                   int columns) {
  line = ProgressLine{};
  if (!console.outIsTerminal) return;
  line.console = &console;
  // 80 columns give a width of 79; a single column gives 0.
  line.width = static_cast<size_t>(std::max(columns > 0 ? columns : 80, 1) - 1);
  line.size = size;
  line.unit = unit;
  line.reading = HundredthsOfDay();
  Draw(line);
}

void UpdateProgress(ProgressLine& line, uint64_t read, uint64_t written) {
  if (line.console == nullptr) return;
  line.read = read;
  line.written = written;
  // A run that passes midnight goes on counting.
  long now = HundredthsOfDay();
  // Adding a day before the remainder carries over midnight: from 8639990 to 5 gives 15
  // hundredths.
  line.elapsed += (now - line.reading + kDay) % kDay;
  line.reading = now;
  if (line.elapsed - line.drawnAt >= kRedrawHundredths) Draw(line);
}

void ClearProgress(ProgressLine& line) {
  if (line.console == nullptr || line.shown.empty()) return;
  Console& console = *line.console;
  OwnWrites own(console);
  ConsoleCarriageReturn(console);
  ConsoleWrite(console, std::string(line.shown.size(), ' '));
  ConsoleCarriageReturn(console);
  ConsoleFlush(console);
  // With `shown` empty the next Draw writes even an unchanged text.
  line.shown.clear();
}

void EndProgress(ProgressLine& line) {
  // Must precede the reset, since clearing needs the console.
  ClearProgress(line);
  line.console = nullptr;
}
