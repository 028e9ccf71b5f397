// The atomic save on Windows: a hidden work file beside the old one, moved
// over it in one step.
#include "platform/byte_file.h"

#include <string>

#include "platform/interruption.h"
#include "platform/win/windows_system.h"

namespace {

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
  wchar_t target[MAX_PATH + 8];
  DWORD size = GetFinalPathNameByHandleW(handle, target, MAX_PATH + 8, FILE_NAME_NORMALIZED);
  CloseHandle(handle);
  return size > 0 && size < MAX_PATH + 8 ? Utf8Text(std::wstring_view(target, size)) : name;
}

}  // namespace

int ReplaceFileContent(const std::string& name, std::string_view bytes) {
  // A link is written through: the file it leads to gets the new content.
  const std::string path = FinalPath(name);
  const std::wstring widePath = WidePath(path);
  DWORD attributes = GetFileAttributesW(widePath.c_str());
  bool existed = attributes != INVALID_FILE_ATTRIBUTES;
  if (existed) {
    // A directory or a device is left alone, and so is a file that may not be written.
    HANDLE handle =
        CreateFileW(widePath.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    bool disk = handle != INVALID_HANDLE_VALUE && GetFileType(handle) == FILE_TYPE_DISK;
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    if (!disk || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return ERROR_INVALID_PARAMETER;
    if (attributes & FILE_ATTRIBUTE_READONLY) return ERROR_ACCESS_DENIED;
  }
  // The new file is hidden beside the old one: a move within one directory
  // never copies, and it replaces the old name in one step.
  size_t separator = path.find_last_of("\\/");
  std::string directory = separator == std::string::npos ? "" : path.substr(0, separator + 1);
  std::string base = path.substr(directory.size());
  std::string temp;
  RawFile file;
  int error = ERROR_FILE_EXISTS;
  // An interruption removes the work file, from before it is made until it
  // has been moved or removed here.
  InterruptionMark removal;
  for (int attempt = 0; error == ERROR_FILE_EXISTS && attempt < 100; ++attempt) {
    temp = directory + "." + base + "." + std::to_string(GetCurrentProcessId()) + "-" +
           std::to_string(attempt);
    removal = MarkForRemoval(temp);
    error = RawOpen(temp, RawOpenMode::kCreateNew, file);
  }
  if (error != 0) return error;
  const std::wstring wideTemp = WidePath(temp);
  SetFileAttributesW(wideTemp.c_str(), FILE_ATTRIBUTE_HIDDEN);
  size_t done = 0;
  while (error == 0 && done < bytes.size()) {
    size_t n = 0;
    error = RawWrite(file, bytes.data() + done, bytes.size() - done, n);
    done += n;
  }
  // The bytes reach the disk before the name does, so a crash cannot leave
  // the name on an empty file.
  if (error == 0 && !FlushFileBuffers(reinterpret_cast<HANDLE>(file.handle))) error = LastError();
  int closed = RawClose(file);
  if (error == 0) error = closed;
  // The new file takes the old one's attributes (a new one is just archived).
  constexpr DWORD kKept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                          FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
  DWORD kept = existed ? attributes & kKept : FILE_ATTRIBUTE_ARCHIVE;
  if (error == 0 && !SetFileAttributesW(wideTemp.c_str(), kept != 0 ? kept : FILE_ATTRIBUTE_NORMAL))
    error = LastError();
  if (error == 0 && !MoveFileExW(wideTemp.c_str(), widePath.c_str(),
                                 MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    error = LastError();
  if (error != 0) DeleteFileW(wideTemp.c_str());
  return error;
}
