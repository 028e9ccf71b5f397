// The raw file calls on Windows: file handles read and written as bytes (no
// text mode anywhere), result codes are the system's error values.
#include "platform/raw_file.h"

#include <algorithm>
#include <string>

#include "platform/system_raw_file.h"
#include "platform/win/windows_system.h"

namespace {

HANDLE Handle(const RawFile& file) {
  return reinterpret_cast<HANDLE>(file.handle);
}

int LastError() {
  return static_cast<int>(GetLastError());
}

// The final path of what `name` leads to, for a link; `name` itself otherwise.
std::string FinalPath(const std::string& name) {
  DWORD attributes = GetFileAttributesW(WidePath(name).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
    return name;
  HANDLE handle =
      CreateFileW(WidePath(name).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return name;
  // Asked twice at most: once for the length (with the NUL) of a path longer than the first guess.
  std::wstring target(MAX_PATH + 8, L'\0');
  DWORD size = GetFinalPathNameByHandleW(handle, target.data(), static_cast<DWORD>(target.size()),
                                         FILE_NAME_NORMALIZED);
  if (size >= target.size()) {
    target.resize(size);
    size = GetFinalPathNameByHandleW(handle, target.data(), static_cast<DWORD>(target.size()),
                                     FILE_NAME_NORMALIZED);
  }
  CloseHandle(handle);
  return size > 0 && size < target.size() ? Utf8Text(std::wstring_view(target.data(), size)) : name;
}

// The most one ReadFile or WriteFile call is asked to move.
constexpr size_t kMostPerCall = 1 << 30;

// Opens a file that is, or becomes, a file on disk: a directory is refused by
// the system itself, a device or a pipe here. The open never waits.
//
// A path of UTF-8 whose full path is of the ordinary form is converted on the
// stack: the writer's thread opens files, and allocates nothing of its own.
// Any other path is given as WidePath gives it.
HANDLE CreateDiskFile(const std::string& path, DWORD access, DWORD disposition, DWORD flags) {
  const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  wchar_t wide[MAX_PATH], full[MAX_PATH];
  int size = path.empty() || path.size() >= MAX_PATH || path.find('\0') != std::string::npos
                 ? 0
                 : MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(),
                                       static_cast<int>(path.size()), wide, MAX_PATH - 1);
  if (size > 0) {
    wide[size] = L'\0';
    const bool system = size >= 4 && wide[0] == L'\\' && wide[1] == L'\\' &&
                        (wide[2] == L'?' || wide[2] == L'.') && wide[3] == L'\\';
    DWORD length = GetFullPathNameW(wide, MAX_PATH, full, nullptr);
    if (!system && length > 0 && length < MAX_PATH)
      return CreateFileW(wide, access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL | flags,
                         nullptr);
  }
  return CreateFileW(WidePath(path).c_str(), access, share, nullptr, disposition,
                     FILE_ATTRIBUTE_NORMAL | flags, nullptr);
}

int OpenDiskFile(const std::string& path, DWORD access, DWORD disposition, DWORD flags,
                 RawFile& file) {
  HANDLE handle = CreateDiskFile(path, access, disposition, flags);
  if (handle == INVALID_HANDLE_VALUE) return static_cast<int>(GetLastError());
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    CloseHandle(handle);
    return ERROR_INVALID_PARAMETER;
  }
  file.handle = reinterpret_cast<intptr_t>(handle);
  return 0;
}

}  // namespace

namespace system_raw {

int Open(const std::string& path, RawOpenMode mode, RawFile& file) {
  file = RawFile{};
  switch (mode) {
    case RawOpenMode::kRead:
      return OpenDiskFile(path, GENERIC_READ, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, file);
    case RawOpenMode::kWrite:
      return OpenDiskFile(path, GENERIC_WRITE, OPEN_ALWAYS, 0, file);
    case RawOpenMode::kAppend: {
      // Read access too: the tail is searched for the end-of-text mark.
      int result = OpenDiskFile(path, GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS, 0, file);
      if (result == 0) file.appending = true;
      return result;
    }
    case RawOpenMode::kCreateNew:
      return OpenDiskFile(path, GENERIC_WRITE, CREATE_NEW, 0, file);
    case RawOpenMode::kCreateWork: {
      int result = OpenDiskFile(path, GENERIC_WRITE, CREATE_NEW, 0, file);
      if (result == 0) SetFileAttributesW(WidePath(path).c_str(), FILE_ATTRIBUTE_HIDDEN);
      return result;
    }
  }
  return ERROR_INVALID_PARAMETER;
}

int Read(RawFile& file, void* buffer, size_t count, size_t& done) {
  done = 0;
  DWORD got = 0;
  if (!ReadFile(Handle(file), buffer, static_cast<DWORD>(std::min(count, kMostPerCall)), &got,
                nullptr)) {
    // A pipe (standard input read as "-") ends so once its writer is done.
    return GetLastError() == ERROR_BROKEN_PIPE ? 0 : static_cast<int>(GetLastError());
  }
  done = got;
  return 0;
}

int Write(RawFile& file, const void* data, size_t count, size_t& done) {
  done = 0;
  // Appending: every write goes to the end, wherever the file was cut (a
  // pipe or a console, as standard output may be, has no end to go to).
  if (file.appending && GetFileType(Handle(file)) == FILE_TYPE_DISK &&
      !SetFilePointerEx(Handle(file), LARGE_INTEGER{}, nullptr, FILE_END))
    return static_cast<int>(GetLastError());
  DWORD wrote = 0;
  if (!WriteFile(Handle(file), data, static_cast<DWORD>(std::min(count, kMostPerCall)), &wrote,
                 nullptr))
    return static_cast<int>(GetLastError());
  if (wrote == 0) return ERROR_WRITE_FAULT;
  done = wrote;
  return 0;
}

int Size(RawFile& file, uint64_t& bytes) {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(Handle(file), &size)) return static_cast<int>(GetLastError());
  bytes = static_cast<uint64_t>(size.QuadPart);
  return 0;
}

int Truncate(RawFile& file, uint64_t bytes) {
  // The end is moved without moving the read and write position.
  FILE_END_OF_FILE_INFO end;
  end.EndOfFile.QuadPart = static_cast<LONGLONG>(bytes);
  if (!SetFileInformationByHandle(Handle(file), FileEndOfFileInfo, &end, sizeof end))
    return static_cast<int>(GetLastError());
  return 0;
}

int ReadAt(RawFile& file, uint64_t offset, void* buffer, size_t count, size_t& done) {
  done = 0;
  // A read at an offset moves the position of a file opened this way: it is
  // put back afterwards.
  LARGE_INTEGER position{};
  if (!SetFilePointerEx(Handle(file), LARGE_INTEGER{}, &position, FILE_CURRENT))
    return static_cast<int>(GetLastError());
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD got = 0;
  int result = 0;
  if (!ReadFile(Handle(file), buffer, static_cast<DWORD>(std::min(count, kMostPerCall)), &got,
                &at)) {
    result = static_cast<int>(GetLastError());
    if (result == ERROR_HANDLE_EOF) result = 0;
  }
  done = got;
  SetFilePointerEx(Handle(file), position, nullptr, FILE_BEGIN);
  return result;
}

int Close(RawFile& file) {
  if (!IsOpen(file)) return ERROR_INVALID_HANDLE;
  int result = CloseHandle(Handle(file)) ? 0 : static_cast<int>(GetLastError());
  file = RawFile{};
  return result;
}

// Refused on Windows: the writer then writes as on a file system without it.
int Reserve(RawFile&, uint64_t, uint64_t) {
  return ERROR_NOT_SUPPORTED;
}

int Sync(RawFile& file) {
  return FlushFileBuffers(Handle(file)) ? 0 : LastError();
}

// No Windows file system was measured with and without reserved space.
RawFileSystem FileSystem(RawFile&) {
  return RawFileSystem::kOther;
}

int Resolve(const std::string& name, RawSaveTarget& target) {
  target = RawSaveTarget{FinalPath(name)};
  const std::wstring widePath = WidePath(target.path);
  DWORD attributes = GetFileAttributesW(widePath.c_str());
  target.exists = attributes != INVALID_FILE_ATTRIBUTES;
  if (!target.exists) return 0;
  // A directory or a device is left alone, and so is a file that may not be written.
  HANDLE handle =
      CreateFileW(widePath.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  bool disk = handle != INVALID_HANDLE_VALUE && GetFileType(handle) == FILE_TYPE_DISK;
  if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  if (!disk || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return ERROR_INVALID_PARAMETER;
  if (attributes & FILE_ATTRIBUTE_READONLY) return ERROR_ACCESS_DENIED;
  target.attributes = attributes;
  return 0;
}

int Replace(const std::string& work, const RawSaveTarget& target) {
  // The new file takes the old one's attributes (a new one is just archived).
  constexpr DWORD kKept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                          FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
  DWORD kept = target.exists ? target.attributes & kKept : FILE_ATTRIBUTE_ARCHIVE;
  const std::wstring wideWork = WidePath(work);
  if (!SetFileAttributesW(wideWork.c_str(), kept != 0 ? kept : FILE_ATTRIBUTE_NORMAL))
    return LastError();
  if (!MoveFileExW(wideWork.c_str(), WidePath(target.path).c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return LastError();
  return 0;
}

int Remove(const std::string& path) {
  return DeleteFileW(WidePath(path).c_str()) ? 0 : LastError();
}

}  // namespace system_raw

int NotOpenError() {
  return ERROR_INVALID_HANDLE;
}

int EntryExistsError() {
  return ERROR_FILE_EXISTS;
}

unsigned long ProcessNumber() {
  return GetCurrentProcessId();
}
