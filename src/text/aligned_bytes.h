// Buffers whose first byte lies on a 64-byte boundary, which the text reader
// and writer read into and write from.
#pragma once

#include <cstddef>
#include <memory>

// Bytes whose first one lies on a 64-byte boundary. The kernel copies to and
// from such a buffer at full speed; on some processors a buffer 16 bytes past
// a 32-byte boundary halves the speed of every read and write.
struct AlignedBytes {
  struct Release {
    void operator()(char* bytes) const;
  };
  std::unique_ptr<char[], Release> bytes;
  size_t size = 0;

  char* data() const { return bytes.get(); }
  char& operator[](size_t i) const { return bytes[i]; }
};

// `size` bytes, not set.
AlignedBytes NewAlignedBytes(size_t size);
