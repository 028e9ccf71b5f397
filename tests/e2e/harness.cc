/*
 * Gives the end-to-end tests scratch directories and runs the program in one of them as a child
 * process. RunParvex keeps the typed input in a second TempDir, so the directory under test holds
 * only what the test and the program put there. The child sets up its streams, directory and
 * limits before execv, while the parent reads the pipe to its end and only then waits, since a
 * child blocked on a full pipe would never exit. Results on disk have to be read while the TempDir
 * lives, because its destructor deletes the tree.
 */
#include "e2e/harness.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

// Limits the files this process writes to `bytes`; writes beyond it fail
// with EFBIG instead of raising the signal.
void LimitFileSize(long long bytes) {
  // An ignored signal stays ignored across execv, so the program sees the failed write instead of
  // dying.
  signal(SIGXFSZ, SIG_IGN);
  struct rlimit limit;
  getrlimit(RLIMIT_FSIZE, &limit);
  // Only the soft limit is lowered; the hard one keeps the value just read.
  limit.rlim_cur = static_cast<rlim_t>(bytes);
  setrlimit(RLIMIT_FSIZE, &limit);
}

}  // namespace

TempDir::TempDir() {
  std::string pattern = (std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp");
  pattern += "/parvex-test-XXXXXX";
  // mkdtemp replaces the X's in place, so `pattern` then holds the real name.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path = pattern;
}

TempDir::~TempDir() {
  std::string command = "rm -rf '" + path + "'";
  if (std::system(command.c_str()) != 0) {
  }
}

void TempDir::Write(const std::string& name, const std::string& bytes) const {
  std::ofstream out(Path(name), std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string TempDir::Read(const std::string& name) const {
  // A missing file yields "" just like an empty one; Exists tells them apart.
  std::ifstream in(Path(name), std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

bool TempDir::Exists(const std::string& name) const {
  struct stat st;
  // lstat does not follow links, so a dangling link counts as existing.
  return lstat(Path(name).c_str(), &st) == 0;
}

std::vector<std::string> TempDir::List() const {
  std::vector<std::string> names;
  DIR* d = opendir(path.c_str());
  while (dirent* entry = d ? readdir(d) : nullptr) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  if (d) closedir(d);
  std::sort(names.begin(), names.end());
  return names;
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
    // Closed before the fork, so neither process holds a read end; -1 makes the later steps skip
    // it.
    close(pipeFds[0]);
    pipeFds[0] = -1;
  }
  pid_t pid = fork();
  if (pid == 0) {
    int in = open(io.Path("in").c_str(), O_RDONLY);
    dup2(in, 0);
    dup2(pipeFds[1], 1);
    // Error messages share the pipe and so appear in `output` too.
    dup2(pipeFds[1], 2);
    if (pipeFds[0] >= 0) close(pipeFds[0]);
    if (chdir(dir.path.c_str()) != 0) _exit(127);
    // A test runner may ignore the signal; the program must meet it as a user's shell gives it.
    signal(SIGPIPE, SIG_DFL);
    if (options.fileSizeLimit >= 0) LimitFileSize(options.fileSizeLimit);
    std::vector<char*> argv{const_cast<char*>(PARVEX_BINARY)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(PARVEX_BINARY, argv.data());
    // _exit runs no destructors, so the child does not delete the parent's directories.
    _exit(127);
  }
  // While the parent held a write end, its read loop would never see the end of the output.
  close(pipeFds[1]);
  RunResult result;
  char chunk[4096];
  while (pipeFds[0] >= 0) {
    ssize_t n = read(pipeFds[0], chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    result.output.append(chunk, n);
  }
  if (pipeFds[0] >= 0) close(pipeFds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  // Death by a signal is reported as a shell does: SIGTERM, 15, gives 143.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

std::string BannerText() {
  const std::string indent(13, ' ');
  return "\n" + indent + "            Parvex\n" + indent + "            Version 3.5\n" + indent +
         "   Combine & Split Chess Game Files\n\n" + indent + std::string(39, '_') +
         "\n\n    (enter H for Help)\n\n Enter an item you want changed. When ready, press "
         "Enter.\n";
}
