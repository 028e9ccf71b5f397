// Directory and file operations: finding ordinary files, creating and erasing
// a probe file, and telling whether two names lead to one file.
#pragma once

#include <string>

// True when an ordinary file matches `pattern`: a regular file (after links
// are followed) whose name does not begin with ".". "?" and "*" in the last
// component, after its first character, are wildcards for one character and
// for any run of characters; every other character matches only itself.
bool FindOrdinaryFile(const std::string& pattern);

enum class EntryKind { kNone, kRegularFile, kOther };
// What the entry of exactly the name `path` is (links followed; no wildcards).
EntryKind KindOfEntry(const std::string& path);

// Creates `path` as a new empty file; never opens an entry that exists.
// Returns a descriptor, or -1 with *error set to errno.
int CreateNewFile(const std::string& path, int* error);
// Closes a descriptor. Returns 0 or errno.
int CloseFile(int fd);
// Erases the file `path`. Returns 0 or errno.
int EraseFile(const std::string& path);

struct FileIdentity {
  unsigned long long device = 0;
  unsigned long long inode = 0;
  bool exists = false;
};

// Identity of the file `path` leads to (links followed); exists false when there is none.
FileIdentity IdentityOf(const std::string& path);
// Identity of an open descriptor.
FileIdentity IdentityOfOpen(int fd);
inline bool SameFile(const FileIdentity& a, const FileIdentity& b) {
  return a.exists && b.exists && a.device == b.device && a.inode == b.inode;
}
