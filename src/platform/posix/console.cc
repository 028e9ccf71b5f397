// The console on POSIX: standard input and output as descriptors 0 and 1.
#include "platform/console.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "platform/console_system.h"

Console StandardConsole() {
  // A closed output pipe makes writes fail, and the run goes on without the
  // console rather than being killed by the signal. A write past the
  // file-size limit likewise fails (EFBIG) and is reported like a full disk.
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
  Console console;
  console.in = 0;
  console.out = 1;
  console.standard = true;
  console.outIsTerminal = isatty(1) == 1;
  return console;
}

void SecureStandardStreams(Console&) {
  // The lowest free descriptor is the one opened, so each closed one in turn
  // gets the null device.
  for (int stream = 0; stream <= 2; ++stream)
    if (fcntl(stream, F_GETFD) == -1 && errno == EBADF)
      open("/dev/null", stream == 0 ? O_RDONLY : O_WRONLY);
}

ConsoleHandle StandardErrorHandle() {
  return 2;
}

Console StandardErrorConsole() {
  Console console;
  console.out = 2;
  console.standard = true;
  console.outIsTerminal = isatty(2) == 1;
  return console;
}

void SystemConsoleWrite(Console& console, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(static_cast<int>(console.out), bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // The console is gone; nothing else can show the text.
      if (console.writes == ConsoleWrites::kAllWritten) {
        console.writes =
            n < 0 && errno == EPIPE ? ConsoleWrites::kReaderGone : ConsoleWrites::kFailed;
        console.writeFailure = strerror(n < 0 ? errno : EIO);
      }
      break;
    }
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

int ConsoleColumns(const Console& console) {
  winsize size;
  if (console.out == kNoConsoleHandle ||
      ioctl(static_cast<int>(console.out), TIOCGWINSZ, &size) != 0)
    return 0;
  return size.ws_col;
}

void SystemConsoleClear(Console& console) {
  console.output.append("\x1b[H\x1b[2J");  // written as it is: ConsoleWrite would defuse it
}

// A terminal has no window of its own to place nor a buffer to size.
void SetConsoleWindowGeometry(Console&, int, int, int, int, int, int) {}
void RestoreConsoleWindowGeometry() {}
