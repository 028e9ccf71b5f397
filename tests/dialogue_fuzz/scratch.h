// The scratch directories of one dialogue case: a fresh parent directory that
// holds only the working directory "work", which holds the case's files; and
// snapshots of what a directory tree holds, to compare before and after a run.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <string>

#include "dialogue_fuzz/case.h"

struct ScratchDirs {
  std::string parent;
  std::string work;  // parent + "/work", the program's working directory
};

// Makes the directories under `base` and the case's entries in "work", all
// owned by uid and gid when they are set. False, with the reason, on failure.
bool MakeScratch(const std::string& base, const DialogueCase& c, int uid, int gid,
                 ScratchDirs& dirs, std::string& error);
// Removes a directory tree without following links.
void RemoveTree(const std::string& path);

struct EntryState {
  char type = '?';    // 'f' file, 'd' directory, 'l' link, 'p' fifo, '?' anything else
  std::string bytes;  // a file's content (its first kKeptBytes), or a link's target
  uint64_t size = 0;
  uint64_t hash = 0;  // of the whole content
  mode_t mode = 0;
  bool whole() const { return bytes.size() == size; }
  bool operator==(const EntryState& o) const {
    return type == o.type && size == o.size && hash == o.hash && bytes == o.bytes;
  }
};

inline constexpr size_t kKeptBytes = 4 << 20;

// Paths relative to the snapshot's root ("d/games.pgn"); directories are
// entered only when `recursive`, links never.
using Snapshot = std::map<std::string, EntryState>;
Snapshot TakeSnapshot(const std::string& root, bool recursive);
