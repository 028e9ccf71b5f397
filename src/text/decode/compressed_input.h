// The bytes of a compressed file as a decoder takes them: read in blocks of
// a fixed size through the platform's raw calls, so that no buffer grows
// with the file and a test's double can fail any read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/raw_file.h"

// Bytes read from the file at a time.
inline constexpr size_t kInputBlock = 256 << 10;

struct CompressedInput {
  RawFile* file = nullptr;        // the open file (a format that seeks may use RawReadAt, RawSize)
  std::unique_ptr<char[]> bytes;  // kInputBlock bytes, of which [pos, end) are unread
  size_t pos = 0;
  size_t end = 0;
  bool fileEnded = false;  // a read gave no bytes: nothing follows the unread ones
  int error = 0;           // the result code of a failed read; nothing more is read after it
  uint64_t taken = 0;      // the file's bytes read so far
};

// Sets `input` to read `file`, from its start, with `first` (at most
// kInputBlock bytes already read from it) as its first unread bytes. Throws
// std::bad_alloc when there is no memory for the block.
void StartInput(CompressedInput& input, RawFile& file, std::string_view first);

// The unread bytes, valid until the next ReadMoreInput.
inline std::string_view UnreadInput(const CompressedInput& input) {
  return {input.bytes.get() + input.pos, input.end - input.pos};
}

// Passes over `count` of the unread bytes (at most their number).
inline void ConsumeInput(CompressedInput& input, size_t count) {
  input.pos += count;
}

// Moves the unread bytes to the block's start and reads after them, until
// the block holds at least one more byte. False, reading nothing, when the
// file has ended or a read failed (then or before: see `error`); false also
// when the block is full of unread bytes.
bool ReadMoreInput(CompressedInput& input);
