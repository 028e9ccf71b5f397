// Directory operations on Windows: ordinary files are what a directory search
// with the archive attribute finds (no directories, hidden or system files),
// names match case-blind, identity is the volume serial number and the file
// index.
#include "platform/directory.h"

#include "platform/system_raw_file.h"
#include "platform/win/windows_system.h"

namespace {

// Opens the entry `path` leads to (links followed) only to look at it.
HANDLE OpenToLookAt(const std::wstring& path) {
  return CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                     nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}
HANDLE OpenToLookAt(const std::string& path) {
  return OpenToLookAt(WidePath(path));
}

// True when what the system opens for `path` is a file on disk. A device
// (NUL, CON, COM1, and on some versions the same with an extension) is found
// by the directory search as an archived file, and only its handle tells it
// apart; an entry that cannot be opened is no file a run could use either.
bool OpensAsDiskFile(const std::wstring& path) {
  HANDLE handle = OpenToLookAt(path);
  if (handle == INVALID_HANDLE_VALUE) return false;
  bool disk = GetFileType(handle) == FILE_TYPE_DISK;
  CloseHandle(handle);
  return disk;
}

FileIdentity IdentityOfHandle(HANDLE handle) {
  FileIdentity id;
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(handle, &info)) return id;
  id.device = info.dwVolumeSerialNumber;
  id.inode = (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  id.exists = true;
  return id;
}

constexpr DWORD kNotOrdinary = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN |
                               FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DEVICE;

}  // namespace

namespace system_raw {

bool FindOrdinary(const std::string& pattern) {
  size_t separator = pattern.find_last_of("\\/:");
  size_t nameStart = separator == std::string::npos ? 0 : separator + 1;
  std::wstring name = WideText(pattern.substr(nameStart));
  if (name.empty()) return false;
  const std::string directory = pattern.substr(0, nameStart);
  WIN32_FIND_DATAW entry;
  HANDLE search = FindFirstFileExW(WidePath(pattern).c_str(), FindExInfoBasic, &entry,
                                   FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return false;
  bool found = false;
  do {
    // The first character of the name is matched as itself, not as a pattern.
    found = (entry.dwFileAttributes & kNotOrdinary) == 0 &&
            CompareStringOrdinal(entry.cFileName, 1, name.c_str(), 1, TRUE) == CSTR_EQUAL &&
            OpensAsDiskFile(WidePath(directory + Utf8Text(entry.cFileName)));
  } while (!found && FindNextFileW(search, &entry));
  FindClose(search);
  return found;
}

bool IsOrdinary(const std::string& path) {
  // No Windows name holds a wildcard; without one the search is for the name alone.
  return path.find_first_of("?*") == std::string::npos && FindOrdinary(path);
}

RawEntryKind Kind(const std::string& path) {
  HANDLE handle = OpenToLookAt(path);
  if (handle == INVALID_HANDLE_VALUE) return EntryKind::kNone;
  BY_HANDLE_FILE_INFORMATION info;
  bool regular = GetFileType(handle) == FILE_TYPE_DISK &&
                 GetFileInformationByHandle(handle, &info) &&
                 (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  CloseHandle(handle);
  return regular ? EntryKind::kRegularFile : EntryKind::kOther;
}

RawIdentity Identity(const std::string& path) {
  HANDLE handle = OpenToLookAt(path);
  if (handle == INVALID_HANDLE_VALUE) return {};
  FileIdentity id = IdentityOfHandle(handle);
  CloseHandle(handle);
  return id;
}

RawIdentity IdentityOfOpen(const RawFile& file) {
  return IdentityOfHandle(reinterpret_cast<HANDLE>(file.handle));
}

RawIdentity IdentityOfStream(intptr_t stream) {
  HANDLE handle = reinterpret_cast<HANDLE>(stream);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE || GetFileType(handle) != FILE_TYPE_DISK)
    return {};
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(handle, &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
    return {};
  return IdentityOfHandle(handle);
}

}  // namespace system_raw
