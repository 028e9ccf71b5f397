// Directory operations on POSIX: ordinary files are regular files whose
// names do not begin with ".", identity is device and inode.
#include "platform/directory.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string_view>

#include "platform/posix/system_path.h"
#include "platform/system_raw_file.h"

namespace {

bool IsRegular(const std::string& path) {
  struct stat st;
  return stat(SystemPath(path), &st) == 0 && S_ISREG(st.st_mode);
}

// True when `name` matches `pattern`, in which "?" stands for any one
// character and "*" for any run of them; every other character, "[" and the
// backslash among them, stands for itself.
bool MatchesWildcards(std::string_view pattern, std::string_view name) {
  size_t p = 0, n = 0;
  size_t starP = std::string_view::npos, starN = 0;  // the last "*" and where it now ends
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (starP != std::string_view::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace

namespace system_raw {

bool FindOrdinary(const std::string& pattern) {
  size_t slash = pattern.rfind('/');
  std::string dir = slash == std::string::npos ? std::string() : pattern.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? pattern : pattern.substr(slash + 1);
  if (name.empty() || name[0] == '.') return false;
  if (name.find_first_of("?*", 1) == std::string::npos) return IsRegular(pattern);
  DIR* d = opendir(dir.empty() ? "." : SystemPath(dir));
  if (d == nullptr) return false;
  bool found = false;
  while (!found) {
    dirent* entry = readdir(d);
    if (entry == nullptr) break;
    // The first character is matched as itself, not as a pattern.
    if (entry->d_name[0] != name[0] || entry->d_name[0] == '.') continue;
    if (MatchesWildcards(std::string_view(name).substr(1), entry->d_name + 1))
      found = IsRegular(dir + entry->d_name);
  }
  closedir(d);
  return found;
}

bool IsOrdinary(const std::string& path) {
  size_t slash = path.rfind('/');
  std::string_view name = std::string_view(path).substr(slash == std::string::npos ? 0 : slash + 1);
  return !name.empty() && name[0] != '.' && IsRegular(path);
}

RawEntryKind Kind(const std::string& path) {
  struct stat st;
  if (stat(SystemPath(path), &st) != 0) return EntryKind::kNone;
  return S_ISREG(st.st_mode) ? EntryKind::kRegularFile : EntryKind::kOther;
}

}  // namespace system_raw

namespace {

FileIdentity FromStat(int result, const struct stat& st) {
  FileIdentity id;
  if (result != 0) return id;
  id.device = st.st_dev;
  id.inode = st.st_ino;
  id.exists = true;
  return id;
}

}  // namespace

RawIdentity system_raw::Identity(const std::string& path) {
  struct stat st;
  int result = stat(SystemPath(path), &st);
  return FromStat(result, st);
}

RawIdentity system_raw::IdentityOfOpen(const RawFile& file) {
  struct stat st;
  int result = fstat(static_cast<int>(file.handle), &st);
  return FromStat(result, st);
}

RawIdentity system_raw::IdentityOfStream(intptr_t stream) {
  struct stat st;
  if (stream < 0 || fstat(static_cast<int>(stream), &st) != 0 || !S_ISREG(st.st_mode)) return {};
  return FromStat(0, st);
}
