// Interruptions on POSIX: SIGINT, SIGTERM, SIGHUP and SIGQUIT, answered in
// the signal handler with calls that are safe there, then raised again with
// the default action.
#include "platform/interruption.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>

#include "platform/console_system.h"

namespace {

int reportTo = -1;  // the console's output descriptor
const char* lineEnd = "\n";
size_t lineEndSize = 1;
std::atomic<bool> ending{false};

// Set once the console took nothing for kInterruptionConsoleWaitMs.
bool consoleStopped = false;

void WriteAll(const char* bytes, size_t size) {
  while (size > 0 && !consoleStopped) {
    pollfd console{reportTo, POLLOUT, 0};
    int ready = poll(&console, 1, kInterruptionConsoleWaitMs);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) {
      consoleStopped = true;
      return;
    }
    ssize_t n = write(reportTo, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // the console is gone
    bytes += n;
    size -= static_cast<size_t>(n);
  }
}

void Remove(const char* path) {
  unlink(path);
}

// The file's size is what was written to it (the reservation leaves the size
// as it is): set again, it gives back the space past the end.
void Cut(intptr_t handle) {
  const int fd = static_cast<int>(handle);
  struct stat st;
  if (fstat(fd, &st) != 0) return;
  if (ftruncate(fd, st.st_size) != 0) return;  // nothing more can be done as the program ends
}

void PauseBriefly() {
  const timespec millisecond{0, 1000000};
  nanosleep(&millisecond, nullptr);
}

// The lines are set apart by an empty line, as the program's messages are
// (on a terminal, the line that shows the typed ^C ends there).
void Report(const char* line, size_t size) {
  static bool first = true;
  if (reportTo < 0) return;
  if (first) WriteAll(lineEnd, lineEndSize);
  first = false;
  WriteAll(line, size);
  WriteAll(lineEnd, lineEndSize);
}

void OnInterruption(int signal) {
  // A second interruption, on another thread, waits for the first to end the process.
  if (ending.exchange(true))
    for (;;) pause();
  TakeInterruptionMarks(Remove, Report, Cut, PauseBriefly);
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(signal, &fallback, nullptr);
  sigset_t own;
  sigemptyset(&own);
  sigaddset(&own, signal);
  pthread_sigmask(SIG_UNBLOCK, &own, nullptr);
  raise(signal);
  _exit(128 + signal);  // only if the default action did not end it
}

}  // namespace

void CatchInterruptions(const Console& console) {
  reportTo = console.out == kNoConsoleHandle ? -1 : static_cast<int>(console.out);
  lineEnd = console.lineEnd.data();
  lineEndSize = console.lineEnd.size();
  struct sigaction action {};
  action.sa_handler = OnInterruption;
  const int interruptions[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
  sigemptyset(&action.sa_mask);
  for (int signal : interruptions) sigaddset(&action.sa_mask, signal);
  action.sa_flags = SA_RESTART;
  for (int signal : interruptions) {
    // Ignored from the start (as a shell starts a job in the background
    // without job control, or nohup a program): the program was not meant
    // to be interrupted so.
    struct sigaction old {};
    if (sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    sigaction(signal, &action, nullptr);
  }
}
