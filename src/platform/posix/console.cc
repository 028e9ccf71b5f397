// The console on POSIX: standard input and output as descriptors 0 and 1.
#include "platform/console.h"

#include <errno.h>
#include <signal.h>
#include <unistd.h>

#include "platform/console_system.h"

Console StandardConsole() {
  // A closed output pipe makes writes fail, and the run goes on without the
  // console rather than being killed by the signal.
  signal(SIGPIPE, SIG_IGN);
  Console console;
  console.in = 0;
  console.out = 1;
  console.standard = true;
  console.outIsTerminal = isatty(1) == 1;
  return console;
}

ConsoleHandle StandardErrorHandle() {
  return 2;
}

void SystemConsoleWrite(Console& console, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(static_cast<int>(console.out), bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // the console is gone; nothing else can show the text
    done += n;
  }
}

size_t SystemConsoleRead(Console& console, char* buffer, size_t size) {
  for (;;) {
    ssize_t n = read(static_cast<int>(console.in), buffer, size);
    if (n < 0 && errno == EINTR) continue;
    return n > 0 ? static_cast<size_t>(n) : 0;
  }
}

void SystemConsoleClear(Console& console) {
  ConsoleWrite(console, "\x1b[H\x1b[2J");
}

// A terminal has no window of its own to place nor a buffer to size.
void SetConsoleWindowGeometry(Console&, int, int, int, int, int, int) {}
void RestoreConsoleWindowGeometry() {}
