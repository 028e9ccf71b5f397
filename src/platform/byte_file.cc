#include "platform/byte_file.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

int OpenByteFile(ByteFile& file, const std::string& path) {
  // Never waits on a FIFO, and reads nothing but a regular file.
  file.fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (file.fd < 0) return errno;
  struct stat st;
  int error = fstat(file.fd, &st) != 0 ? errno : S_ISREG(st.st_mode) ? 0 : EINVAL;
  if (error != 0) CloseByteFile(file);
  return error;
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

int ReplaceFileContent(const std::string& name, std::string_view bytes) {
  // A link is written through: the file it leads to gets the new content.
  std::string path = name;
  struct stat link;
  if (lstat(name.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
    if (char* target = realpath(name.c_str(), nullptr)) {
      path = target;
      free(target);
    }
  }
  struct stat old;
  bool existed = stat(path.c_str(), &old) == 0;
  if (existed && !S_ISREG(old.st_mode)) return EINVAL;  // a FIFO or device is left alone
  if (existed && access(path.c_str(), W_OK) != 0) return errno;
  // The new file is hidden beside the old one: a rename within one directory
  // never copies, and it replaces the old name in one step.
  size_t slash = path.rfind('/');
  std::string directory = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  std::string base = path.substr(directory.size());
  std::string temp;
  int fd = -1;
  for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
    temp = directory + "." + base + "." + std::to_string(getpid()) + "-" + std::to_string(attempt);
    fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return errno;
  }
  if (fd < 0) return EEXIST;
  int error = 0;
  if (existed) fchmod(fd, old.st_mode & 07777);  // keeps the old file's mode where it can
  size_t done = 0;
  while (error == 0 && done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) error = errno;
    if (n == 0) error = EIO;
    if (n > 0) done += n;
  }
  // The bytes reach the disk before the name does, so a crash cannot leave
  // the name on an empty file.
  if (error == 0 && fsync(fd) != 0) error = errno;
  if (close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && rename(temp.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) unlink(temp.c_str());
  return error;
}
