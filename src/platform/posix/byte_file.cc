// The atomic save on POSIX: a hidden work file beside the old one, renamed over it.
#include "platform/byte_file.h"

#include <errno.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/interruption.h"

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
  RawFile file;
  int error = EEXIST;
  // An interruption removes the work file, from before it is made until it
  // has been renamed or removed here.
  InterruptionMark removal;
  for (int attempt = 0; error == EEXIST && attempt < 100; ++attempt) {
    temp = directory + "." + base + "." + std::to_string(getpid()) + "-" + std::to_string(attempt);
    removal = MarkForRemoval(temp);
    error = RawOpen(temp, RawOpenMode::kCreateNew, file);
  }
  if (error != 0) return error;
  if (existed) fchmod(file.handle, old.st_mode & 07777);  // keeps the old file's mode where it can
  size_t done = 0;
  while (error == 0 && done < bytes.size()) {
    size_t n = 0;
    error = RawWrite(file, bytes.data() + done, bytes.size() - done, n);
    done += n;
  }
  // The bytes reach the disk before the name does, so a crash cannot leave
  // the name on an empty file.
  if (error == 0 && fsync(file.handle) != 0) error = errno;
  int closed = RawClose(file);
  if (error == 0) error = closed;
  if (error == 0 && rename(temp.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) unlink(temp.c_str());
  return error;
}
