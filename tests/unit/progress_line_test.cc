// The progress line: its text, when it is drawn and cleared (the exact bytes,
// carriage returns and blanks), and that nothing is written off a terminal.
#include "console/progress_line.h"

#include <gtest/gtest.h>

#include <string>

#include "support/stepping_clock.h"

#if !defined(_WIN32)
#include <fcntl.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace {

constexpr uint64_t kMiB = 1 << 20;

// Moves the stepping clock on by `hundredths`.
void Pass(long hundredths) {
  for (long i = 0; i < hundredths; ++i) YieldProcessor();
}

// A scripted console that counts as a terminal: what is drawn stays in its output.
Console TerminalConsole() {
  Console console = ScriptedConsole("");
  console.outIsTerminal = true;
  return console;
}

TEST(ProgressText, ShowsWhereTheRunIsInTheFewestWordsThatFit) {
  struct Case {
    uint64_t read, size, written;
    long elapsed;
    size_t width;
    const char* text;
  };
  const Case cases[] = {
      // The start: nothing read, no time passed, so no speed nor time left.
      {0, 2 * kMiB, 0, 0, 79, " 0 B of 2.0 MiB (0%), 0 games"},
      {1023, 4096, 1, 100, 79, " 1023 B of 4.0 KiB (24%), 1023 B/s, 1 games, 0:03 left"},
      // Units are cut, never rounded up to a figure of 1024.
      {1024 * 1024 - 1, 10 * kMiB, 7, 200, 79,
       " 1023.9 KiB of 10.0 MiB (9%), 511.9 KiB/s, 7 games, 0:18 left"},
      {3 * kMiB / 2, kUnknownSize, 12, 50, 79, " 1.5 MiB read, 3.0 MiB/s, 12 games"},
      {uint64_t{5} << 40, uint64_t{6} << 40, 90000000, 100 * 3600, 79,
       " 5.0 TiB of 6.0 TiB (83%), 1.4 GiB/s, 90000000 games, 12:00 left"},
      {10 * kMiB, 100 * kMiB, 3, 1000, 79,
       " 10.0 MiB of 100.0 MiB (10%), 1.0 MiB/s, 3 games, 1:30 left"},
      {kMiB, 4000 * kMiB, 3, 100, 79, " 1.0 MiB of 3.9 GiB (0%), 1.0 MiB/s, 3 games, 1:06:39 left"},
      // A source that grew past the size it had: all of it, no time left.
      {300, 200, 4, 100, 79, " 300 B of 200 B (100%), 300 B/s, 4 games"},
      {0, 0, 0, 100, 79, " 0 B of 0 B (100%), 0 games"},
      // Narrow: what does not fit is left out, the speed first, then the
      // count; the first part alone is cut.
      {1023, 4096, 1, 100, 40, " 1023 B of 4.0 KiB (24%), 1023 B/s"},
      {1023, 4096, 1, 100, 34, " 1023 B of 4.0 KiB (24%), 1023 B/s"},
      {1023, 4096, 1, 100, 33, " 1023 B of 4.0 KiB (24%), 1 games"},
      {1023, 4096, 1, 100, 28, " 1023 B of 4.0 KiB (24%)"},
      {1023, 4096, 1, 100, 10, " 1023 B of"},
      {1023, 4096, 1, 100, 0, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ProgressText(c.read, c.size, c.written, "games", c.elapsed, c.width), c.text)
        << c.read << " of " << c.size << " in " << c.elapsed << ", width " << c.width;
  EXPECT_EQ(ProgressText(1, kUnknownSize, 5, "lines", 0, 79), " 1 B read, 5 lines");
}

TEST(ProgressLine, IsDrawnAtOnceThenAtMostTenTimesASecondAndClearedInPlace) {
  SteppingClock clock({12, 0, 0, 0});
  Console console = TerminalConsole();
  ProgressLine line;
  StartProgress(line, console, 10 * kMiB, "games", 0);
  EXPECT_EQ(console.output, "\r 0 B of 10.0 MiB (0%), 0 games");
  console.output.clear();

  // Within a tenth of a second nothing more is written, however often it is called.
  for (int i = 0; i < 9; ++i) {
    Pass(1);
    UpdateProgress(line, (i + 1) * 1000, i);
  }
  EXPECT_EQ(console.output, "");
  Pass(1);
  UpdateProgress(line, kMiB, 40);
  EXPECT_EQ(console.output, "\r 1.0 MiB of 10.0 MiB (10%), 10.0 MiB/s, 40 games, 0:01 left");
  console.output.clear();

  // Cleared before a report line: blanks over the text, the cursor at its start.
  const std::string blanks(59, ' ');
  ClearProgress(line);
  EXPECT_EQ(console.output, "\r" + blanks + "\r");
  ClearProgress(line);  // once is enough
  EXPECT_EQ(console.output, "\r" + blanks + "\r");
  console.output.clear();

  // Drawn again when next due; a shorter text covers what is left of the longer one.
  Pass(9);
  UpdateProgress(line, kMiB, 40);
  EXPECT_EQ(console.output, "");
  Pass(1);
  UpdateProgress(line, 2 * kMiB, 41);
  EXPECT_EQ(console.output, "\r 2.0 MiB of 10.0 MiB (20%), 10.0 MiB/s, 41 games, 0:01 left");
  console.output.clear();
  Pass(100);
  UpdateProgress(line, 3 * kMiB, 42);
  const std::string shorter = " 3.0 MiB of 10.0 MiB (30%), 2.5 MiB/s, 42 games, 0:03 left";
  EXPECT_EQ(console.output, "\r" + shorter + " ");
  console.output.clear();
  // The same text is not written again.
  UpdateProgress(line, 3 * kMiB, 42);
  Pass(10);
  EXPECT_EQ(console.output, "");

  // At the end it is cleared, and nothing comes after.
  EndProgress(line);
  EXPECT_EQ(console.output, "\r" + std::string(shorter.size(), ' ') + "\r");
  console.output.clear();
  Pass(50);
  UpdateProgress(line, 4 * kMiB, 43);
  ClearProgress(line);
  EndProgress(line);
  EXPECT_EQ(console.output, "");
}

TEST(ProgressLine, NeverWritesOffATerminal) {
  SteppingClock clock({12, 0, 0, 0});
  for (uint64_t size : {uint64_t{1000}, kUnknownSize}) {
    Console console = ScriptedConsole("");
    ProgressLine line;
    StartProgress(line, console, size, "lines", 0);
    for (uint64_t i = 0; i < 50; ++i) {
      Pass(7);
      UpdateProgress(line, i * 10, i);
      if (i % 5 == 0) ClearProgress(line);
    }
    EndProgress(line);
    EXPECT_EQ(console.output, "");
  }
}

TEST(ProgressLine, KeepsWithinTheTerminalWidthAndTheLastColumnFree) {
  SteppingClock clock({12, 0, 0, 0});
  for (int columns : {0, 30, 1}) {
    Console console = TerminalConsole();
    ProgressLine line;
    StartProgress(line, console, 1000, "lines", columns);
    Pass(10);
    UpdateProgress(line, 500, 100000);
    const size_t width = columns == 0 ? 79 : columns - 1;
    EXPECT_EQ(line.shown, ProgressText(500, 1000, 100000, "lines", 10, width)) << columns;
    EXPECT_LE(line.shown.size(), width);
    EndProgress(line);
  }
}

TEST(ProgressLine, GoesOnCountingPastMidnight) {
  SteppingClock clock({23, 59, 59, 95});
  Console console = TerminalConsole();
  ProgressLine line;
  StartProgress(line, console, 1000, "games", 0);
  console.output.clear();
  Pass(9);
  UpdateProgress(line, 100, 1);
  EXPECT_EQ(console.output, "");
  Pass(1);
  UpdateProgress(line, 100, 1);
  EXPECT_EQ(console.output, "\r 100 B of 1000 B (10%), 1000 B/s, 1 games, 0:01 left");
}

#if !defined(_WIN32)
// On a real pseudo-terminal: its width is the one the terminal was given,
// and the bytes that reach it are the ones drawn.
TEST(ProgressLine, OnAPseudoTerminal) {
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  winsize size{};
  size.ws_col = 36;
  size.ws_row = 10;
  ASSERT_EQ(ioctl(master, TIOCSWINSZ, &size), 0);
  int terminal = open(ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);

  SteppingClock clock({12, 0, 0, 0});
  Console console;
  console.out = terminal;
  console.outIsTerminal = isatty(terminal) == 1;
  ASSERT_TRUE(console.outIsTerminal);
  ASSERT_EQ(ConsoleColumns(console), 36);
  ProgressLine line;
  StartProgress(line, console, 4096, "games", ConsoleColumns(console));
  Pass(100);
  UpdateProgress(line, 1023, 1);
  EndProgress(line);
  const std::string drawn = " 1023 B of 4.0 KiB (24%), 1023 B/s";
  const std::string expected =
      "\r 0 B of 4.0 KiB (0%), 0 games\r" + drawn + "\r" + std::string(drawn.size(), ' ') + "\r";
  std::string got;
  char buffer[256];
  while (got.size() < expected.size()) {
    ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) break;
    got.append(buffer, n);
  }
  EXPECT_EQ(got, expected);
  close(terminal);
  close(master);

  // Not a terminal, nor a console at all: no width.
  Console none = ScriptedConsole("");
  EXPECT_EQ(ConsoleColumns(none), 0);
}
#endif

}  // namespace
