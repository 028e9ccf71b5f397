#include "runner/process.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>

extern char** environ;

namespace {

// Counted from the moment a piece is fully written, so three pieces take at least 4 ms.
constexpr double kPauseBetweenPieces = 0.002;  // seconds

// The monotonic clock keeps deadlines right when the system time is changed.
double Now() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec + ts.tv_nsec * 1e-9;
}

// A write may take only part of the data, so it goes on from where the last one stopped. A result
// of 0 counts as failure, or the loop might not end.
bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// A file without a name that holds `bytes` with `zeros` zero bytes before
// the byte at `zerosAt` (a hole), positioned at its start.
int InputFile(const std::string& bytes, size_t zeros, size_t zerosAt) {
  int fd = memfd_create("parvex-input", MFD_CLOEXEC);
  if (fd < 0) return -1;
  const size_t at = std::min(zerosAt, bytes.size());
  if (!WriteAll(fd, bytes.data(), at) || ftruncate(fd, static_cast<off_t>(at + zeros)) != 0 ||
      lseek(fd, 0, SEEK_END) < 0 || !WriteAll(fd, bytes.data() + at, bytes.size() - at) ||
      lseek(fd, 0, SEEK_SET) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// The -1 marks the descriptor as closed, which makes a second call harmless and is what the poll
// loop tests.
void CloseIf(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

// Reads what is there (with `once`, one read's worth); false at the end of
// the stream.
bool Drain(int fd, std::string& into, bool once = false) {
  // Without `once` this reads until EAGAIN, so the descriptor must be non-blocking or the last
  // read would hang.
  char buffer[65536];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) {
      into.append(buffer, static_cast<size_t>(n));
      if (once) return true;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    return n < 0 && errno == EAGAIN;
  }
}

// Sizes {2, 3} split "abcdef" into "ab", "cde" and the rest, "f". Sizes past the end give short or
// empty pieces.
std::vector<std::string> Pieces(const std::string& input, const std::vector<size_t>& sizes) {
  std::vector<std::string> pieces;
  size_t at = 0;
  for (size_t size : sizes) {
    size_t n = std::min(size, input.size() - at);
    pieces.push_back(input.substr(at, n));
    at += n;
  }
  if (at < input.size()) pieces.push_back(input.substr(at));
  return pieces;
}

// Makes `stream` the file `name` opens with `flags` (nothing when `name` is
// empty), as a shell's redirection does; safe between fork and exec.
bool Redirect(const std::string& name, int flags, int stream) {
  if (name.empty()) return true;
  int fd = open(name.c_str(), flags | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  if (fd == stream) return fcntl(fd, F_SETFD, 0) == 0;
  bool done = dup2(fd, stream) == stream;
  close(fd);
  return done;
}

// The child's side, between fork and exec: only calls that are safe there.
[[noreturn]] void StartChild(const ProgramRequest& request, char* const* argv, char* const* envp,
                             int in, int out, int err, int report) {
  setpgid(0, 0);
  // An ignored signal would stay ignored across exec: the program gets the
  // default actions, as from a shell, but for those the request ignores.
  for (int ignorable : {SIGPIPE, SIGXFSZ, SIGINT, SIGTERM, SIGHUP, SIGQUIT})
    signal(ignorable, SIG_DFL);
  for (int ignored : request.ignoredSignals) signal(ignored, SIG_IGN);
  // A signal that dumps core (SIGQUIT) leaves no core file behind.
  rlimit noCore{0, 0};
  setrlimit(RLIMIT_CORE, &noCore);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  // A stream already in its place (the tests were started without standard
  // input) is kept open across exec, where dup2 would leave it to be closed.
  auto place = [](int fd, int to) {
    return fd == to ? fcntl(fd, F_SETFD, 0) == 0 : dup2(fd, to) == to;
  };
  bool ok = place(in, 0) && place(out, 1) && place(err, 2);
  if (ok && request.oneProcessor) {
    cpu_set_t set;
    ok = sched_getaffinity(0, sizeof set, &set) == 0;
    int first = 0;
    while (ok && first < CPU_SETSIZE && !CPU_ISSET(first, &set)) ++first;
    CPU_ZERO(&set);
    CPU_SET(first, &set);
    ok = ok && sched_setaffinity(0, sizeof set, &set) == 0;
  }
  for (const std::vector<int>* streams : {&request.closedStreams, &request.absentStreams})
    for (int stream : *streams) close(stream);
  if (ok && request.addressSpaceMiB > 0) {
    rlimit limit{request.addressSpaceMiB << 20, request.addressSpaceMiB << 20};
    ok = setrlimit(RLIMIT_AS, &limit) == 0;
  }
  if (ok && request.fileSizeLimit) {
    rlimit limit{*request.fileSizeLimit, *request.fileSizeLimit};
    ok = setrlimit(RLIMIT_FSIZE, &limit) == 0;
  }
  if (ok && request.gid >= 0) ok = setgroups(0, nullptr) == 0 && setgid(request.gid) == 0;
  if (ok && request.uid >= 0) ok = setuid(request.uid) == 0;
  if (ok) ok = chdir(request.directory.c_str()) == 0;
  const int written = O_WRONLY | O_CREAT | O_TRUNC;
  const int appended = O_WRONLY | O_CREAT | O_APPEND;
  ok = ok && Redirect(request.inputFile, O_RDONLY, 0) &&
       Redirect(request.outputFile, request.outputAppends ? appended : written, 1) &&
       (request.outputFile.empty() || !request.mergeErrors || dup2(1, 2) == 2) &&
       Redirect(request.errorFile, written, 2);
  if (ok) execve(request.binary.c_str(), argv, envp);
  int code = errno;
  if (write(report, &code, sizeof code) < 0) {
  }
  _exit(127);
}

}  // namespace

ProgramRun RunProgram(const ProgramRequest& request) {
  ProgramRun result;
  // A child that ends before it has read all its input makes the write fail
  // (EPIPE) rather than end the tests.
  signal(SIGPIPE, SIG_IGN);
  // Everything the child uses is made before the fork.
  std::vector<char*> argv{const_cast<char*>(request.binary.c_str())};
  for (const std::string& a : request.args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  if (request.environment) {
    for (const std::string& e : *request.environment) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
  }
  const bool piped = !request.inputPieces.empty() || request.signalAtPrompt;
  std::vector<std::string> pieces =
      piped ? Pieces(request.input, request.inputPieces) : std::vector<std::string>{};
  // The piece that waits for the signal at the prompt (none: past the last).
  size_t heldPiece = pieces.size() + 1;
  if (request.signalAtPrompt) {
    heldPiece = pieces.size();
    pieces.push_back(request.signalAtPrompt->typedAfter);
  }
  bool signalledAtPrompt = false;

  int inRead = -1, inWrite = -1, outRead = -1, outWrite = -1, errRead = -1, errWrite = -1;
  int reportRead = -1, reportWrite = -1;
  int fds[2];
  auto makePipe = [&](int& r, int& w) {
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    r = fds[0];
    w = fds[1];
    return true;
  };
  bool ready =
      piped ? makePipe(inRead, inWrite)
            : (inRead = InputFile(request.input, request.inputZeros, request.inputZerosAt)) >= 0;
  switch (request.output) {
    case ProgramRequest::Output::kPipe:
      ready = ready && makePipe(outRead, outWrite);
      break;
    case ProgramRequest::Output::kReaderGone:
      ready = ready && makePipe(outRead, outWrite);
      CloseIf(outRead);
      break;
    case ProgramRequest::Output::kFullDevice:
      ready = ready && (outWrite = open("/dev/full", O_WRONLY | O_CLOEXEC)) >= 0;
      break;
  }
  ready = ready && makePipe(reportRead, reportWrite);
  // The smallest pipe there is, so that little output fills it; made so
  // before the child starts, as a pipe that holds more cannot shrink.
  int outputRoom = 0;
  if (ready && request.interruptAt && outRead >= 0) {
    fcntl(outRead, F_SETPIPE_SZ, 1);
    outputRoom = fcntl(outRead, F_GETPIPE_SZ);
  }
  if (ready && !request.mergeErrors) ready = makePipe(errRead, errWrite);
  if (!ready) {
    for (int* fd :
         {&inRead, &inWrite, &outRead, &outWrite, &errRead, &errWrite, &reportRead, &reportWrite})
      CloseIf(*fd);
    result.started = false;
    return result;
  }

  pid_t pid = fork();
  if (pid == 0) {
    StartChild(request, argv.data(), request.environment ? envp.data() : environ, inRead, outWrite,
               request.mergeErrors ? outWrite : errWrite, reportWrite);
  }
  CloseIf(inRead);
  CloseIf(outWrite);
  CloseIf(errWrite);
  CloseIf(reportWrite);
  if (pid < 0) {
    for (int* fd : {&inWrite, &outRead, &errRead, &reportRead}) CloseIf(*fd);
    result.started = false;
    return result;
  }
  int code = 0;
  if (read(reportRead, &code, sizeof code) == static_cast<ssize_t>(sizeof code))
    result.started = false;
  CloseIf(reportRead);

  for (int fd : {inWrite, outRead, errRead})
    if (fd >= 0) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  bool holdingOutput = false;

  const double start = Now();
  const double deadline = request.timeLimit > 0 ? start + request.timeLimit : INFINITY;
  size_t piece = 0, pieceDone = 0;
  double nextPieceAt = start;
  if (piped && pieces.empty()) CloseIf(inWrite);

  const double killAt = request.killAfter ? start + *request.killAfter : INFINITY;
  auto killIfDue = [&](double now) {
    if (result.killed || now < killAt) return;
    kill(-pid, SIGKILL);
    kill(pid, SIGKILL);
    result.killed = true;
  };
  while (outRead >= 0 || errRead >= 0 || inWrite >= 0) {
    double now = Now();
    killIfDue(now);
    if (now >= deadline) {
      result.timedOut = true;
      break;
    }
    if (holdingOutput) {
      // Full but for less than a line of the child's (all are shorter than 128 bytes).
      int held = 0;
      if (!result.interrupted && ioctl(outRead, FIONREAD, &held) == 0 && held >= outputRoom - 128) {
        kill(pid, request.interruptAt->signal);
        result.interrupted = true;
        holdingOutput = !request.interruptAt->readOn;
      } else if (siginfo_t info{}; waitid(P_PID, pid, &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
                                   info.si_pid == pid) {
        holdingOutput = false;  // it ended first; its output is read
      }
    }
    pollfd polled[3];
    int count = 0;
    if (outRead >= 0 && !holdingOutput) polled[count++] = {outRead, POLLIN, 0};
    if (errRead >= 0) polled[count++] = {errRead, POLLIN, 0};
    const bool inputHeld = piece == heldPiece && !signalledAtPrompt;
    bool inputDue = inWrite >= 0 && now >= nextPieceAt && !inputHeld;
    if (inputDue) polled[count++] = {inWrite, POLLOUT, 0};
    double wake = result.killed ? deadline : std::min(deadline, killAt);
    if (holdingOutput) wake = std::min(wake, now + 0.001);  // the pipe is looked at again
    if (inWrite >= 0 && !inputDue && !inputHeld) wake = std::min(wake, nextPieceAt);
    int waitMs = std::isinf(wake) ? -1 : static_cast<int>(std::ceil((wake - now) * 1000));
    if (poll(polled, count, waitMs) < 0 && errno != EINTR) break;
    for (int i = 0; i < count; ++i) {
      if (polled[i].revents == 0) continue;
      int fd = polled[i].fd;
      if (fd == outRead) {
        // Until the child is to be interrupted, a read at a time, so that
        // what follows `after` is left in the pipe.
        const bool watching = request.interruptAt && !result.interrupted;
        bool open = Drain(outRead, result.output, watching);
        if (request.closeOutputAfter && result.output.size() >= *request.closeOutputAfter) {
          result.output.resize(*request.closeOutputAfter);
          open = false;
        }
        if (!open) CloseIf(outRead);
        if (watching && result.output.find(request.interruptAt->after) != std::string::npos)
          holdingOutput = open;
        if (request.signalAtPrompt && !signalledAtPrompt &&
            result.output.find(request.signalAtPrompt->after) != std::string::npos) {
          kill(pid, request.signalAtPrompt->signal);
          signalledAtPrompt = true;
        }
      } else if (fd == errRead) {
        if (!Drain(errRead, result.errors)) CloseIf(errRead);
      } else if (fd == inWrite) {
        const std::string& text = pieces[piece];
        ssize_t n = text.size() > pieceDone
                        ? write(inWrite, text.data() + pieceDone, text.size() - pieceDone)
                        : 0;
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
          CloseIf(inWrite);  // the child no longer reads
          continue;
        }
        if (n > 0) pieceDone += static_cast<size_t>(n);
        if (pieceDone == text.size()) {
          ++piece;
          pieceDone = 0;
          nextPieceAt = Now() + kPauseBetweenPieces;
          if (piece == pieces.size()) CloseIf(inWrite);
        }
      }
    }
  }
  for (int* fd : {&inWrite, &outRead, &errRead}) CloseIf(*fd);

  int status = 0;
  bool reaped = false;
  while (!result.timedOut) {
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid || (done < 0 && errno != EINTR)) {
      reaped = done == pid;
      break;
    }
    killIfDue(Now());
    if (Now() >= deadline) {
      result.timedOut = true;
      break;
    }
    timespec pause{0, 200000};
    nanosleep(&pause, nullptr);
  }
  if (result.timedOut) {
    kill(-pid, SIGKILL);  // the child and anything it started
    kill(pid, SIGKILL);
    while (!reaped) {
      pid_t done = waitpid(pid, &status, 0);
      reaped = done == pid;
      if (done < 0 && errno != EINTR) break;
    }
  }
  if (!reaped) return result;
  if (result.killed && WIFEXITED(status)) result.killed = false;  // it ended first
  if (WIFEXITED(status)) {
    result.status = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result.signal = WTERMSIG(status);
    result.status = 128 + result.signal;
  }
  return result;
}
