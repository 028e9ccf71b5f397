// Directory and file operations: finding ordinary files, creating and erasing
// a probe file, and telling whether two names lead to one file.
#pragma once

#include <string>

#include "platform/console.h"
#include "platform/raw_file.h"

// True when an ordinary file matches `pattern`. On POSIX that is a regular
// file (after links are followed) whose name does not begin with "."; on
// Windows an entry the directory search with the archive attribute finds (no
// directory, hidden or system file), names matched case-blind. "?" and "*"
// in the last component, after its first character, are wildcards for one
// character and for any run of characters; every other character matches
// only itself.
bool FindOrdinaryFile(const std::string& pattern);
// True when `path`, taken literally, names an ordinary file by the same
// rules: the file a run opens. "?" and "*" are characters like any other,
// and on Windows, where no name holds them, a path with them names no file.
bool IsOrdinaryFile(const std::string& path);

using EntryKind = RawEntryKind;
// What the entry of exactly the name `path` is (links followed; no wildcards).
EntryKind KindOfEntry(const std::string& path);

// Creates `path` as a new, empty file and closes it again; never opens an
// entry that exists. `created` tells whether the file was made. Returns 0, or
// the result code of the failed create (created false) or close (created true).
int CreateEmptyFile(const std::string& path, bool& created);
// Erases the file `path`. Returns 0 or the result code of the failure.
int EraseFile(const std::string& path);

// Device and inode on POSIX; on Windows the volume's serial number and the
// file's index on it.
using FileIdentity = RawIdentity;

// Identity of the file `path` leads to (links followed); exists false when there is none.
FileIdentity IdentityOf(const std::string& path);
// Identity of an open file (what its open learnt, when it learnt it).
FileIdentity IdentityOfOpen(const RawFile& file);
// Identity of the file behind a console stream when that is a regular file;
// exists false for a terminal, a pipe, a device (the null device a closed
// stream was given among them) or no stream.
FileIdentity IdentityOfConsoleStream(ConsoleHandle stream);
inline bool SameFile(const FileIdentity& a, const FileIdentity& b) {
  return a.exists && b.exists && a.device == b.device && a.inode == b.inode;
}
