// Writes all of `size` bytes to `fd`, as many calls as it takes: the floor
// programs' one write loop.
#pragma once

#include <unistd.h>

#include <cstddef>

inline bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}
