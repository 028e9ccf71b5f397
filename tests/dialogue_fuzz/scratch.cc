/*
 * Builds the directory tree a case runs in, records what a tree holds, and removes it again.
 * MakeScratch creates the parent, then "work", then the case's entries in list order, and stops at
 * the first failure without undoing what it made. It fills in dirs as soon as the parent exists,
 * so RemoveTree can be given dirs.parent even after a later step failed. TakeSnapshot lets Walk
 * fill one map, keyed by path relative to the root.
 */
#include "dialogue_fuzz/scratch.h"

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// O_EXCL makes an existing name, even a dangling link, an error. The file starts as 0600 and gets
// its mode by fchmod, which the umask doesn't alter and which allows even a read-only mode, as the
// descriptor is already open.
bool WriteFile(const std::string& path, const std::string& bytes, int mode) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  bool ok = done == bytes.size() && fchmod(fd, mode) == 0;
  // close comes first in the condition so that the descriptor is released even when ok is false.
  return close(fd) == 0 && ok;
}

// Makes the directories above `relative` inside `root`.
bool MakeParents(const std::string& root, const std::string& relative, int uid, int gid) {
  // For "a/b/c.txt" this makes "a" and then "a/b"; the last component is left to the caller. A
  // path without a slash needs nothing.
  for (size_t slash = relative.find('/'); slash != std::string::npos;
       slash = relative.find('/', slash + 1)) {
    std::string dir = root + "/" + relative.substr(0, slash);
    struct stat st;
    if (lstat(dir.c_str(), &st) == 0) continue;
    if (mkdir(dir.c_str(), 0755) != 0) return false;
    if (uid >= 0 && lchown(dir.c_str(), uid, gid) != 0) return false;
  }
  return true;
}

// Returning 0 keeps nftw going after a failed removal, so the rest of the tree is still removed.
int RemoveOne(const char* path, const struct stat*, int, struct FTW*) {
  remove(path);
  return 0;
}

void Walk(const std::string& root, const std::string& relative, bool recursive, Snapshot& into) {
  std::string dirPath = relative.empty() ? root : root + "/" + relative;
  DIR* d = opendir(dirPath.c_str());
  // A directory that can't be opened adds no entries, so a missing root gives an empty snapshot.
  if (!d) return;
  while (dirent* entry = readdir(d)) {
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    std::string rel = relative.empty() ? name : relative + "/" + name;
    std::string path = root + "/" + rel;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) continue;
    EntryState state;
    state.mode = st.st_mode & 07777;
    if (S_ISREG(st.st_mode)) {
      state.type = 'f';
      // If the name was replaced after lstat, O_NOFOLLOW refuses a link and O_NONBLOCK keeps a
      // fifo without a writer from hanging the open.
      int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
      uint64_t hash = 1469598103934665603ull;
      if (fd >= 0) {
        char buffer[65536];
        ssize_t n;
        while ((n = read(fd, buffer, sizeof buffer)) > 0) {
          for (ssize_t i = 0; i < n; ++i)
            hash = (hash ^ static_cast<unsigned char>(buffer[i])) * 1099511628211ull;
          // Once kKeptBytes are kept, keep is 0 while size and hash still grow: a 5 MiB file ends
          // with 4 MiB in bytes, and whole() is false.
          size_t keep = std::min<size_t>(static_cast<size_t>(n), kKeptBytes - state.bytes.size());
          state.bytes.append(buffer, keep);
          state.size += static_cast<uint64_t>(n);
        }
        close(fd);
      }
      state.hash = hash;
    } else if (S_ISDIR(st.st_mode)) {
      state.type = 'd';
    } else if (S_ISLNK(st.st_mode)) {
      state.type = 'l';
      char target[4096];
      ssize_t n = readlink(path.c_str(), target, sizeof target);
      // readlink adds no terminating null, so the length must come from n.
      if (n > 0) state.bytes.assign(target, static_cast<size_t>(n));
      state.size = state.bytes.size();
    } else if (S_ISFIFO(st.st_mode)) {
      state.type = 'p';
    }
    into[rel] = state;
    if (state.type == 'd' && recursive) Walk(root, rel, recursive, into);
  }
  closedir(d);
}

}  // namespace

bool MakeScratch(const std::string& base, const DialogueCase& c, int uid, int gid,
                 ScratchDirs& dirs, std::string& error) {
  std::string pattern = base + "/run-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) {
    error = "cannot make a directory under " + base + ": " + std::strerror(errno);
    return false;
  }
  dirs.parent = pattern;
  dirs.work = dirs.parent + "/work";
  // mkdtemp makes the parent with mode 0700; 0755 lets another user reach "work".
  if (mkdir(dirs.work.c_str(), 0755) != 0 || chmod(dirs.parent.c_str(), 0755) != 0) {
    error = "cannot make " + dirs.work;
    return false;
  }
  auto own = [&](const std::string& path) {
    return uid < 0 || lchown(path.c_str(), uid, gid) == 0;
  };
  if (!own(dirs.parent) || !own(dirs.work)) {
    error = "cannot hand the scratch directories to the test user";
    return false;
  }
  std::vector<CaseEntry> entries = c.entries;
  if (c.settingsPath) entries.push_back({CaseEntry::kFile, *c.settingsPath, c.settings, 0644});
  for (const CaseEntry& e : entries) {
    // The added slashes let one search find ".." at either end: "a/.." becomes "/a/../" and is
    // refused, while "a..b" passes.
    if (e.path.empty() || e.path[0] == '/' ||
        ("/" + e.path + "/").find("/../") != std::string::npos) {
      error = "entry outside the scratch directory: " + e.path;
      return false;
    }
    std::string path = dirs.work + "/" + e.path;
    bool ok = MakeParents(dirs.work, e.path, uid, gid);
    struct stat st;
    if (ok && lstat(path.c_str(), &st) == 0) {
      // With "d/x" listed before "d", MakeParents has already made "d", so the later entry is
      // accepted.
      if (e.kind == CaseEntry::kDirectory && S_ISDIR(st.st_mode)) continue;  // made as a parent
      error = "entry made twice: " + e.path;
      return false;
    }
    switch (e.kind) {
      case CaseEntry::kFile:
        ok = ok && WriteFile(path, e.bytes, e.mode);
        break;
      case CaseEntry::kDirectory:
        ok = ok && mkdir(path.c_str(), 0755) == 0;
        break;
      case CaseEntry::kLink:
        ok = ok && symlink(e.bytes.c_str(), path.c_str()) == 0;
        break;
      case CaseEntry::kFifo:
        ok = ok && mkfifo(path.c_str(), 0644) == 0;
        break;
    }
    if (!ok || !own(path)) {
      error = "cannot make " + e.path + ": " + std::strerror(errno);
      return false;
    }
  }
  return true;
}

void RemoveTree(const std::string& path) {
  // FTW_DEPTH visits a directory after its contents, when remove can succeed on it; FTW_PHYS has
  // links themselves removed.
  if (!path.empty()) nftw(path.c_str(), RemoveOne, 16, FTW_DEPTH | FTW_PHYS);
}

Snapshot TakeSnapshot(const std::string& root, bool recursive) {
  Snapshot snapshot;
  Walk(root, "", recursive, snapshot);
  return snapshot;
}
