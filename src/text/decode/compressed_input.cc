/*
 * Keeps the unread bytes as a window in one fixed block, refilled from the file behind them.
 */
#include "text/decode/compressed_input.h"

#include <cstring>

void StartInput(CompressedInput& input, RawFile& file, std::string_view first) {
  input = CompressedInput{};
  input.bytes.reset(new char[kInputBlock]);
  input.file = &file;
  std::memcpy(input.bytes.get(), first.data(), first.size());
  input.end = first.size();
  input.taken = first.size();
}

bool ReadMoreInput(CompressedInput& input) {
  if (input.fileEnded || input.error != 0) return false;
  // With pos 100 and end 300, 200 bytes move to the front and end becomes 200.
  if (input.pos > 0) {
    std::memmove(input.bytes.get(), input.bytes.get() + input.pos, input.end - input.pos);
    input.end -= input.pos;
    input.pos = 0;
  }
  // Without this return, a zero-length read would give no bytes and pass for the file's end.
  if (input.end == kInputBlock) return false;
  size_t done = 0;
  input.error = RawRead(*input.file, input.bytes.get() + input.end, kInputBlock - input.end, done);
  if (done == 0 && input.error == 0) input.fileEnded = true;
  input.end += done;
  input.taken += done;
  return done > 0;
}
