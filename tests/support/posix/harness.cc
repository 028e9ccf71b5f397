// The harness's POSIX parts.
#include "support/harness.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

std::string ParvexBinary() {
  return PARVEX_BINARY;
}

OneProcessor::OneProcessor() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) != 0) throw std::runtime_error("no affinity mask");
  saved_.assign(reinterpret_cast<const char*>(&set), sizeof set);
  // The lowest processor this thread is already allowed, as processor 0 may be outside its mask:
  // with 2 to 5 allowed, it is 2.
  int first = 0;
  while (!CPU_ISSET(first, &set)) ++first;
  CPU_ZERO(&set);
  CPU_SET(first, &set);
  if (sched_setaffinity(0, sizeof set, &set) != 0) throw std::runtime_error("affinity not set");
}

OneProcessor::~OneProcessor() {
  cpu_set_t set;
  std::memcpy(&set, saved_.data(), sizeof set);
  sched_setaffinity(0, sizeof set, &set);
}

bool MakeHidden(const std::string& path) {
  size_t slash = path.rfind('/');
  // Looks at the first character of the last path component: "/tmp/a/.x" has its last slash at 6,
  // so index 7 decides.
  return path[slash == std::string::npos ? 0 : slash + 1] == '.';
}

long long AllocatedBytes(const std::string& path) {
  struct stat st;
  // st_blocks counts units of 512 bytes, whatever block size the file system uses.
  return stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_blocks) * 512 : -1;
}

OutputPipe::OutputPipe() {
  int fds[2];
  if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
  // Only the reading end is non-blocking: ReadAvailable's loop then ends on an empty pipe, though
  // the writing end is still open.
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
