#include "platform/byte_file.h"

int OpenByteFile(ByteFile& file, const std::string& path) {
  // Never waits on a FIFO, and reads nothing but a regular file.
  return RawOpen(path, RawOpenMode::kRead, file.file);
}

long long ByteFileSize(ByteFile& file) {
  uint64_t bytes = 0;
  if (RawSize(file.file, bytes) != 0) return -1;
  return static_cast<long long>(bytes);
}

size_t ReadBytes(ByteFile& file, void* buffer, size_t count) {
  size_t done = 0;
  while (done < count) {
    size_t n = 0;
    if (RawRead(file.file, static_cast<char*>(buffer) + done, count - done, n) != 0 || n == 0)
      break;
    done += n;
  }
  return done;
}

void CloseByteFile(ByteFile& file) {
  if (IsOpen(file.file)) (void)RawClose(file.file);  // only read: a failed close loses nothing
}
