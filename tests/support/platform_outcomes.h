// What the program does differently on POSIX and on Windows, side by side, for
// the tests that state both outcomes. Result codes are the system's own.
#pragma once

#include <string>

#if defined(_WIN32)
inline constexpr bool kWindows = true;
#else
inline constexpr bool kWindows = false;
#endif

// The directory separator the program's own names use ("/" also counts on Windows).
inline constexpr char kSeparator = kWindows ? '\\' : '/';
// Names are case-blind, and so the command-line parameter is lower-cased.
inline constexpr bool kCaseBlindNames = kWindows;
// The exit status a parent sees after the message window: a POSIX status keeps 8 bits of 999.
inline constexpr int kMessageWindowStatus = kWindows ? 999 : 999 & 0xFF;

// Result codes: a full disk (ENOSPC, ERROR_DISK_FULL), a failed read (EIO,
// ERROR_READ_FAULT), a missing file (ENOENT, ERROR_FILE_NOT_FOUND), a missing
// directory (ENOENT, ERROR_PATH_NOT_FOUND), a directory opened as a file
// (EISDIR, ERROR_ACCESS_DENIED).
inline constexpr int kDiskFullError = kWindows ? 112 : 28;
inline constexpr int kReadFaultError = kWindows ? 30 : 5;
inline constexpr int kMissingFileError = 2;
inline constexpr int kMissingDirectoryError = kWindows ? 3 : 2;
inline constexpr int kIsDirectoryError = kWindows ? 5 : 21;

// `name` with each "/" turned into the platform's separator.
inline std::string Native(std::string name) {
  for (char& c : name)
    if (c == '/') c = kSeparator;
  return name;
}
