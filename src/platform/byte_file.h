// Raw byte files: a whole small file read into a caller's buffer.
#pragma once

#include <cstddef>
#include <string>

struct ByteFile {
  int fd = -1;
};

// Opens `path` for reading bytes. Returns 0 or the errno of the failure.
int OpenByteFile(ByteFile& file, const std::string& path);
// The file's size in bytes, or -1 when it cannot be taken.
long long ByteFileSize(const ByteFile& file);
// Reads up to `count` bytes into `buffer`; gives how many were read.
size_t ReadBytes(ByteFile& file, void* buffer, size_t count);
void CloseByteFile(ByteFile& file);
