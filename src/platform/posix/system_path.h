// Paths as the system calls take them on POSIX.
#pragma once

#include <string>

// The path for a system call. The system reads a path only up to its first
// NUL, which would name another file than the one shown, so a path that holds
// one is given as the empty path, which names no file (ENOENT).
inline const char* SystemPath(const std::string& path) {
  return path.find('\0') == std::string::npos ? path.c_str() : "";
}
