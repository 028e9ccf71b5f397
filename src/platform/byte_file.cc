#include "platform/byte_file.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int OpenByteFile(ByteFile& file, const std::string& path) {
  file.fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  return file.fd < 0 ? errno : 0;
}

long long ByteFileSize(const ByteFile& file) {
  struct stat st;
  if (fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return st.st_size;
}

size_t ReadBytes(ByteFile& file, void* buffer, size_t count) {
  size_t done = 0;
  while (done < count) {
    ssize_t n = read(file.fd, static_cast<char*>(buffer) + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += n;
  }
  return done;
}

void CloseByteFile(ByteFile& file) {
  if (file.fd >= 0) close(file.fd);
  file.fd = -1;
}
