// The raw file calls on POSIX: descriptors, result codes are errno values.
#include "platform/raw_file.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__linux__)
#include <linux/magic.h>
#include <sys/vfs.h>
#endif

#include "platform/posix/system_path.h"
#include "platform/system_raw_file.h"

namespace {

int Descriptor(const RawFile& file) {
  return static_cast<int>(file.handle);
}

// The result code for an entry that is not a regular file.
int NotRegularFileError(const struct stat& st) {
  return S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
}

// Opens `path` when it is (or, with O_CREAT, becomes) a regular file, whose
// identity and size the look at it gives `file`. The open never waits: a
// FIFO or a device is refused rather than waited on or read without end.
// Gives the descriptor, or minus the error code.
int OpenRegular(const std::string& path, int flags, RawFile& file) {
  int fd = open(SystemPath(path), flags | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) return -errno;
  struct stat st;
  int error = fstat(fd, &st) != 0 ? errno : S_ISREG(st.st_mode) ? 0 : NotRegularFileError(st);
  // F_SETFL sets only the status flags (O_APPEND, O_NONBLOCK among them) and
  // keeps the others: the open's own flags without O_NONBLOCK need no F_GETFL.
  if (error == 0 && fcntl(fd, F_SETFL, flags) != 0) error = errno;
  if (error == 0) {
    file.atOpen = {static_cast<unsigned long long>(st.st_dev),
                   static_cast<unsigned long long>(st.st_ino), true};
    file.sizeAtOpen = static_cast<uint64_t>(st.st_size);
    return fd;
  }
  close(fd);
  return -error;
}

}  // namespace

namespace system_raw {

int Open(const std::string& path, RawOpenMode mode, RawFile& file) {
  file = RawFile{};
  int fd;
  switch (mode) {
    case RawOpenMode::kRead:
      fd = OpenRegular(path, O_RDONLY, file);
      if (fd >= 0) posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
      break;
    case RawOpenMode::kWrite:
      fd = OpenRegular(path, O_WRONLY | O_CREAT, file);
      break;
    case RawOpenMode::kAppend:
      // Read access too: the tail is searched for the end-of-text mark.
      fd = OpenRegular(path, O_RDWR | O_CREAT | O_APPEND, file);
      break;
    case RawOpenMode::kCreateNew:
    case RawOpenMode::kCreateWork:
      fd = open(SystemPath(path), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd < 0) fd = -errno;
      break;
    default:
      fd = -EINVAL;
  }
  if (fd < 0) return -fd;
  file.handle = fd;
  file.appending = mode == RawOpenMode::kAppend;
  return 0;
}

int Read(RawFile& file, void* buffer, size_t count, size_t& done) {
  done = 0;
  for (;;) {
    ssize_t n = read(Descriptor(file), buffer, count);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    done = n;
    return 0;
  }
}

int Write(RawFile& file, const void* data, size_t count, size_t& done) {
  done = 0;
  for (;;) {
    ssize_t n = write(Descriptor(file), data, count);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return EIO;
    done = n;
    return 0;
  }
}

int Size(RawFile& file, uint64_t& bytes) {
  struct stat st;
  if (fstat(Descriptor(file), &st) != 0) return errno;
  bytes = st.st_size;
  return 0;
}

int Truncate(RawFile& file, uint64_t bytes) {
  return ftruncate(Descriptor(file), static_cast<off_t>(bytes)) == 0 ? 0 : errno;
}

int ReadAt(RawFile& file, uint64_t offset, void* buffer, size_t count, size_t& done) {
  done = 0;
  for (;;) {
    ssize_t n = pread(Descriptor(file), buffer, count, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    done = n;
    return 0;
  }
}

int Close(RawFile& file) {
  if (!IsOpen(file)) return EBADF;
  int result = close(Descriptor(file)) == 0 ? 0 : errno;
  file = RawFile{};
  return result;
}

int Reserve(RawFile& file, uint64_t offset, uint64_t bytes) {
#if defined(__linux__)
  for (;;) {
    if (fallocate(Descriptor(file), FALLOC_FL_KEEP_SIZE, static_cast<off_t>(offset),
                  static_cast<off_t>(bytes)) == 0)
      return 0;
    if (errno != EINTR) return errno;
  }
#else
  (void)file, (void)offset, (void)bytes;
  return EOPNOTSUPP;
#endif
}

int Sync(RawFile& file) {
  return fsync(Descriptor(file)) == 0 ? 0 : errno;
}

// Told by the number statfs gives for the file system (Linux only).
RawFileSystem FileSystem(RawFile& file) {
#if defined(__linux__)
  struct statfs st;
  if (fstatfs(Descriptor(file), &st) != 0) return RawFileSystem::kOther;
  switch (st.f_type) {
    case EXT4_SUPER_MAGIC:
      return RawFileSystem::kExt4;
    case XFS_SUPER_MAGIC:
      return RawFileSystem::kXfs;
    case BTRFS_SUPER_MAGIC:
      return RawFileSystem::kBtrfs;
    case TMPFS_MAGIC:
      return RawFileSystem::kTmpfs;
    default:
      return RawFileSystem::kOther;
  }
#else
  (void)file;
  return RawFileSystem::kOther;
#endif
}

int Resolve(const std::string& name, RawSaveTarget& target) {
  target = RawSaveTarget{name};
  struct stat link;
  if (lstat(SystemPath(name), &link) == 0 && S_ISLNK(link.st_mode)) {
    if (char* path = realpath(SystemPath(name), nullptr)) {
      target.path = path;
      free(path);
    }
  }
  struct stat old;
  target.exists = stat(SystemPath(target.path), &old) == 0;
  if (!target.exists) return 0;
  if (!S_ISREG(old.st_mode)) return EINVAL;  // a FIFO or device is left alone
  if (access(SystemPath(target.path), W_OK) != 0) return errno;
  target.attributes = old.st_mode & 07777;
  return 0;
}

int Replace(const std::string& work, const RawSaveTarget& target) {
  // Keeps the old file's mode where it can.
  if (target.exists) (void)chmod(SystemPath(work), static_cast<mode_t>(target.attributes));
  return rename(SystemPath(work), SystemPath(target.path)) == 0 ? 0 : errno;
}

int Remove(const std::string& path) {
  return unlink(SystemPath(path)) == 0 ? 0 : errno;
}

}  // namespace system_raw

int NotOpenError() {
  return EBADF;
}

int EntryExistsError() {
  return EEXIST;
}

unsigned long ProcessNumber() {
  return static_cast<unsigned long>(getpid());
}
