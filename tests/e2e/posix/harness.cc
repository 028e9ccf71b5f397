// The harness on POSIX: the program runs in a forked child.
#include "e2e/harness.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

namespace {

// Limits the files this process writes to `bytes`; writes beyond it fail
// with EFBIG instead of raising the signal.
void LimitFileSize(long long bytes) {
  signal(SIGXFSZ, SIG_IGN);
  struct rlimit limit;
  getrlimit(RLIMIT_FSIZE, &limit);
  limit.rlim_cur = static_cast<rlim_t>(bytes);
  setrlimit(RLIMIT_FSIZE, &limit);
}

}  // namespace

std::string ParvexBinary() {
  return PARVEX_BINARY;
}

RunResult RunParvex(const TempDir& dir, const std::vector<std::string>& args,
                    const std::string& typed, const RunOptions& options) {
  TempDir io;
  io.Write("in", typed);
  // The console output comes back through a pipe, so that a file size limit
  // on the program touches only the files it writes itself.
  int pipeFds[2];
  if (pipe(pipeFds) != 0) throw std::runtime_error("pipe failed");
  if (options.closedOutput) {
    close(pipeFds[0]);
    pipeFds[0] = -1;
  }
  const std::string binary = ParvexBinary();
  pid_t pid = fork();
  if (pid == 0) {
    int in = open(io.Path("in").c_str(), O_RDONLY);
    dup2(in, 0);
    dup2(pipeFds[1], 1);
    dup2(pipeFds[1], 2);
    if (pipeFds[0] >= 0) close(pipeFds[0]);
    if (chdir(dir.path.c_str()) != 0) _exit(127);
    // A test runner may ignore the signal; the program must meet it as a user's shell gives it.
    signal(SIGPIPE, SIG_DFL);
    if (options.fileSizeLimit >= 0) LimitFileSize(options.fileSizeLimit);
    std::vector<char*> argv{const_cast<char*>(binary.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(binary.c_str(), argv.data());
    _exit(127);
  }
  close(pipeFds[1]);
  RunResult result;
  char chunk[4096];
  while (pipeFds[0] >= 0) {
    ssize_t n = read(pipeFds[0], chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    result.bytes.append(chunk, n);
  }
  if (pipeFds[0] >= 0) close(pipeFds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.output = result.bytes;
  return result;
}

bool MakeHidden(const std::string& path) {
  size_t slash = path.rfind('/');
  return path[slash == std::string::npos ? 0 : slash + 1] == '.';
}

OutputPipe::OutputPipe() {
  int fds[2];
  if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
  fcntl(fds[0], F_SETFL, O_NONBLOCK);
  readEnd = fds[0];
  writeEnd = fds[1];
}

OutputPipe::~OutputPipe() {
  close(static_cast<int>(readEnd));
  close(static_cast<int>(writeEnd));
}

std::string OutputPipe::ReadAvailable() {
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = read(static_cast<int>(readEnd), buffer, sizeof buffer)) > 0;)
    text.append(buffer, n);
  return text;
}
