// The progress line of a run on a terminal: one line on standard error kept
// up to date in place, showing how far through its source the run is, the
// speed, what it has written and the time left. It is drawn when the run
// starts and then at most ten times a second, by the clock; nothing at all is
// written when the console is not a terminal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/console.h"

// The size of a source that cannot be told (a pipe, a terminal).
inline constexpr uint64_t kUnknownSize = UINT64_MAX;

struct ProgressLine {
  Console* console = nullptr;  // where it is drawn; none: nothing is ever written
  size_t width = 0;            // the most characters it takes
  uint64_t size = kUnknownSize;
  std::string_view unit;  // what the run writes: "games" or "lines"
  long reading = 0;       // the clock's last reading, in hundredths since midnight
  long elapsed = 0;       // hundredths of a second since the start
  long drawnAt = 0;       // `elapsed` when it was last drawn
  std::string shown;      // the text on the terminal now; empty when cleared
  uint64_t read = 0;      // bytes of the source read, as last given
  uint64_t written = 0;   // games or lines written, as last given
};

// Starts the line for a source of `size` bytes (kUnknownSize when unknown)
// and draws it at once on `console` when that is a terminal; otherwise the
// line is inert and never writes. `columns` is the terminal's width
// (ConsoleColumns; 0 when unknown, taken as 80): the line keeps the last
// column free. The line keeps `console`, which outlives it, and `unit`, a
// literal.
void StartProgress(ProgressLine& line, Console& console, uint64_t size, std::string_view unit,
                   int columns);
// Notes `read` bytes of the source read and `written` games or lines
// written, and redraws the line when a tenth of a second has passed since it
// was last drawn (or cleared and not yet drawn again). Reads the clock once:
// cheap enough to call for every block the run reads.
void UpdateProgress(ProgressLine& line, uint64_t read, uint64_t written);
// As UpdateProgress, only when `read` differs from the bytes last given (or
// never, with no line): a run may call it for every block of lines it takes,
// and the clock is read once a refill of the source's buffer.
inline void NoteProgress(ProgressLine* line, uint64_t read, uint64_t written) {
  if (line != nullptr && line->console != nullptr && read != line->read)
    UpdateProgress(*line, read, written);
}
// Clears the line, the cursor left at its first column, so that a report
// line can be written there; the next update that is due draws it again.
void ClearProgress(ProgressLine& line);
// Clears the line for good: nothing more is written.
void EndProgress(ProgressLine& line);

// The line's text, at most `width` characters: the bytes read ("12.3 MiB of
// 45.6 MiB (27%)", or "12.3 MiB read" when the size is unknown), the speed,
// the count written and the time left, in that order, each left out where it
// does not fit after those before it (the first alone is cut); the speed and
// the time left only once some time has passed.
std::string ProgressText(uint64_t read, uint64_t size, uint64_t written, std::string_view unit,
                         long elapsedHundredths, size_t width);
