// Raw byte files: a whole small file read into a caller's buffer, or
// written whole in place of an old one.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/raw_file.h"

struct ByteFile {
  RawFile file;
};

// Opens `path` for reading bytes. Returns 0 or the result code of the
// failure; an entry that is not a regular file is not opened.
int OpenByteFile(ByteFile& file, const std::string& path);
// The file's size in bytes, or -1 when it cannot be taken.
long long ByteFileSize(ByteFile& file);
// Reads up to `count` bytes into `buffer`; gives how many were read.
size_t ReadBytes(ByteFile& file, void* buffer, size_t count);
void CloseByteFile(ByteFile& file);

// Gives `path` the content `bytes`: writes a new file in the same directory
// and renames it over `path`, so a failed or interrupted write leaves any
// previous file whole. An existing file that may not be written is left
// alone, and so is an entry that is not a regular file. A link is written
// through to its target. Returns 0 or the result code of the failure;
// nothing is left behind then.
int ReplaceFileContent(const std::string& path, std::string_view bytes);
