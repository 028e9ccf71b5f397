// The system calls beneath the text and byte files and the probe file: open,
// read, write, size, truncate, read at an offset, close, reserve, sync, the
// kind of file system a file is on, and the save's resolve, replace and
// remove, each giving a result code (0 for success, otherwise the system's
// error value), and the directory queries and identities of directory.h. They
// go through one table of calls, so that a test can put a double in place of
// the system's and make any of them fail where it wants.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

enum class RawOpenMode {
  kRead,        // an existing regular file, read from its start
  kWrite,       // a regular file, made when missing, written from its start; its content is kept
  kAppend,      // as kWrite, but also read, and every write goes to the end of the file
  kCreateNew,   // a new file, written; an entry of that name that exists is never opened
  kCreateWork,  // as kCreateNew, for a save's work file, hidden (on POSIX its name hides it)
};

// What a save replaces: the path of the file a name leads to, whether it
// exists, and the attributes the new file keeps of it (the mode on POSIX, the
// file attributes on Windows).
struct RawSaveTarget {
  std::string path;
  bool exists = false;
  uint32_t attributes = 0;
};

enum class RawEntryKind { kNone, kRegularFile, kOther };

// The kinds of file system the writer tells apart (its rule for reserving
// space is in write_behind.cc); kOther for any other, and wherever the kind
// cannot be told. ext2 and ext3 are told as ext4, whose number they share.
enum class RawFileSystem { kOther, kExt4, kXfs, kBtrfs, kTmpfs };

// Device and inode on POSIX; on Windows the volume's serial number and the
// file's index on it.
struct RawIdentity {
  unsigned long long device = 0;
  unsigned long long inode = 0;
  bool exists = false;
};

struct RawFile {
  intptr_t handle = -1;    // the system's descriptor or handle; -1 when none is open
  bool appending = false;  // opened with kAppend: every write goes to the end
  // What the open learnt of the file when it looked at it anyway (POSIX):
  // its identity and its size then. `atOpen.exists` false: not known.
  RawIdentity atOpen;
  uint64_t sizeAtOpen = 0;
};

inline bool IsOpen(const RawFile& file) {
  return file.handle != -1;
}

// kRead, kWrite and kAppend open only a regular file, and never wait: a
// directory, a FIFO or a device is refused with a result code.
struct RawFileCalls {
  int (*open)(const std::string& path, RawOpenMode mode, RawFile& file);
  // Reads at most `count` bytes; `done` is 0 at the end of the file.
  int (*read)(RawFile& file, void* buffer, size_t count, size_t& done);
  // Writes at most `count` bytes; on success `done` is at least 1.
  int (*write)(RawFile& file, const void* data, size_t count, size_t& done);
  int (*size)(RawFile& file, uint64_t& bytes);
  int (*truncate)(RawFile& file, uint64_t bytes);
  // Reads at most `count` bytes at `offset`, the read position left as it was.
  int (*readAt)(RawFile& file, uint64_t offset, void* buffer, size_t count, size_t& done);
  // Closes the file, also when it fails; the file is no longer open after it.
  int (*close)(RawFile& file);
  // Reserves disk space for the `bytes` bytes at `offset`, the file's size
  // left as it is, so that writes there need not find space as they go; the
  // space past the end stays the file's until it is truncated. A file system
  // without it refuses with a result code.
  int (*reserve)(RawFile& file, uint64_t offset, uint64_t bytes);
  // Brings the file's bytes to the disk.
  int (*sync)(RawFile& file);
  // The kind of file system the open file is on.
  RawFileSystem (*fileSystem)(RawFile& file);
  // The file a save of `name` replaces: a link is followed to its target. An
  // entry that is not a regular file, or a file that may not be written, is
  // refused with a result code; a missing one is not.
  int (*resolve)(const std::string& name, RawSaveTarget& target);
  // Gives the closed file `work` the attributes the target keeps and renames
  // it over the target's path in one step.
  int (*replace)(const std::string& work, const RawSaveTarget& target);
  // Erases the file `path`.
  int (*remove)(const std::string& path);
  // The directory queries of directory.h, by the rules written there: whether
  // an ordinary file matches a pattern, or a path names one literally; what
  // kind of entry a path names; the identity of the file a path leads to.
  bool (*findOrdinary)(const std::string& pattern);
  bool (*isOrdinary)(const std::string& path);
  RawEntryKind (*kind)(const std::string& path);
  RawIdentity (*identity)(const std::string& path);
  // The identity of an open file, and of the file behind a console stream
  // (the system's descriptor or handle) when that is a regular file.
  RawIdentity (*identityOfOpen)(const RawFile& file);
  RawIdentity (*identityOfStream)(intptr_t stream);
};

// The system's own calls.
const RawFileCalls& SystemRawFileCalls();

// The result code for an operation on a file that is not open, and for a
// create of an entry that exists.
int NotOpenError();
int EntryExistsError();

// The system's number for this process, which makes a work file's name its own.
unsigned long ProcessNumber();

// The calls in use; a test may set others, and gives back the system's with nullptr.
extern const RawFileCalls* rawFileCalls;
inline void UseRawFileCalls(const RawFileCalls* calls) {
  rawFileCalls = calls != nullptr ? calls : &SystemRawFileCalls();
}

[[nodiscard]] inline int RawOpen(const std::string& path, RawOpenMode mode, RawFile& file) {
  return rawFileCalls->open(path, mode, file);
}
[[nodiscard]] inline int RawRead(RawFile& file, void* buffer, size_t count, size_t& done) {
  return rawFileCalls->read(file, buffer, count, done);
}
[[nodiscard]] inline int RawWrite(RawFile& file, const void* data, size_t count, size_t& done) {
  return rawFileCalls->write(file, data, count, done);
}
[[nodiscard]] inline int RawSize(RawFile& file, uint64_t& bytes) {
  return rawFileCalls->size(file, bytes);
}
[[nodiscard]] inline int RawTruncate(RawFile& file, uint64_t bytes) {
  return rawFileCalls->truncate(file, bytes);
}
[[nodiscard]] inline int RawReadAt(RawFile& file, uint64_t offset, void* buffer, size_t count,
                                   size_t& done) {
  return rawFileCalls->readAt(file, offset, buffer, count, done);
}
[[nodiscard]] inline int RawClose(RawFile& file) {
  return rawFileCalls->close(file);
}
[[nodiscard]] inline int RawReserve(RawFile& file, uint64_t offset, uint64_t bytes) {
  return rawFileCalls->reserve(file, offset, bytes);
}
[[nodiscard]] inline int RawSync(RawFile& file) {
  return rawFileCalls->sync(file);
}
[[nodiscard]] inline RawFileSystem RawFileSystemOf(RawFile& file) {
  return rawFileCalls->fileSystem(file);
}
[[nodiscard]] inline int RawResolve(const std::string& name, RawSaveTarget& target) {
  return rawFileCalls->resolve(name, target);
}
[[nodiscard]] inline int RawReplace(const std::string& work, const RawSaveTarget& target) {
  return rawFileCalls->replace(work, target);
}
[[nodiscard]] inline int RawRemove(const std::string& path) {
  return rawFileCalls->remove(path);
}
