#include "platform/text_file.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "platform/byte_blocks.h"

namespace {

constexpr size_t kWriteSize = 1 << 20;
constexpr size_t kDirectSize = 1 << 16;

// Position of the first carriage return, line feed or character 26 at or
// after the read position, or `end` when none follows in the buffer. Each
// block is compared once; the lines within it take their ends from its bits.
size_t FindStop(TextReader& r) {
  size_t base = r.pos & ~(kBlockSize - 1);
  if (base != r.block) {
    r.block = base;
    r.stops = BitsOf(LoadBlock(r.buffer.data() + base), SetOf<3>("\r\n\x1a"));
  }
  uint64_t bits = r.stops & (~uint64_t{0} << (r.pos - base));
  while (bits == 0) {
    base += kBlockSize;
    if (base >= r.end) return r.end;
    r.block = base;
    r.stops = bits = BitsOf(LoadBlock(r.buffer.data() + base), SetOf<3>("\r\n\x1a"));
  }
  return std::min(base + std::countr_zero(bits), r.end);
}

// Replaces the buffer's content by the next bytes of the file. False when
// there are none (or the read failed).
bool Refill(TextReader& r) {
  r.pos = r.end = 0;
  r.block = ~size_t{0};
  if (r.fileDone) return false;
  size_t n = 0;
  r.error = RawRead(r.file, r.buffer.data(), r.buffer.size() - kBlockSize, n);
  if (n == 0) {
    r.fileDone = true;
    return false;
  }
  r.end = n;
  return true;
}

// Notes whether anything but a character 26 follows. May refill the buffer.
void NoteEnd(TextReader& r) {
  if (r.pos == r.end && !Refill(r))
    r.textEnded = true;
  else if (r.buffer[r.pos] == 26)
    r.textEnded = true;
}

}  // namespace

int OpenTextReader(TextReader& reader, const std::string& path, size_t bufferSize) {
  reader = TextReader{};
  int result = RawOpen(path, RawOpenMode::kRead, reader.file);
  if (result != 0) return result;
  reader.buffer.resize((bufferSize > 0 ? bufferSize : 1) + kBlockSize);
  Refill(reader);
  NoteEnd(reader);
  return 0;
}

std::string_view ReadTextLine(TextReader& r) {
  if (r.textEnded) return {};
  bool split = false;  // the line is kept in `joined`, not in the buffer
  // Moves the line into `joined` and reads the next buffer; false, with the
  // text ended, at the end of the file.
  auto keepAndRefill = [&](std::string_view piece) {
    if (!split) r.joined.assign(piece);
    split = true;
    if (Refill(r)) return true;
    r.textEnded = true;
    return false;
  };
  for (;;) {
    size_t stop = FindStop(r);
    std::string_view piece(r.buffer.data() + r.pos, stop - r.pos);
    if (split) r.joined.append(piece);
    if (stop == r.end) {
      // The line goes on past the buffer.
      if (!keepAndRefill(piece)) return r.joined;
      continue;
    }
    char terminator = r.buffer[stop];
    if (terminator == 26) {
      r.pos = stop;
      r.textEnded = true;
      return split ? std::string_view(r.joined) : piece;
    }
    r.pos = stop + 1;
    if (r.pos == r.end && !keepAndRefill(piece)) return r.joined;
    if (terminator == '\r' && r.buffer[r.pos] == '\n') {
      ++r.pos;
      if (r.pos == r.end && !keepAndRefill(piece)) return r.joined;
    }
    if (r.buffer[r.pos] == 26) r.textEnded = true;
    return split ? std::string_view(r.joined) : piece;
  }
}

void CloseTextReader(TextReader& reader) {
  if (IsOpen(reader.file)) RawClose(reader.file);
  reader = TextReader{};
}

FileIdentity IdentityOfReader(const TextReader& reader) {
  return IdentityOfOpen(reader.file);
}

namespace {

void WriteAll(TextWriter& w, const char* data, size_t size) {
  while (size > 0 && w.error == 0) {
    size_t n = 0;
    w.error = RawWrite(w.file, data, size, n);
    data += n;
    size -= n;
  }
}

int OpenWriter(TextWriter& writer, const std::string& path, RawOpenMode mode) {
  writer = TextWriter{};
  int result = RawOpen(path, mode, writer.file);
  if (result != 0) return result;
  writer.pending.reserve(kWriteSize + 4096);
  return 0;
}

// Closes the writer after a failed opening step.
int Abandon(TextWriter& writer, int result) {
  RawClose(writer.file);
  writer = TextWriter{};
  return result;
}

}  // namespace

int CreateTextFile(TextWriter& writer, const std::string& path) {
  int result = OpenWriter(writer, path, RawOpenMode::kWrite);
  if (result != 0) return result;
  // Emptied only now that it is known to be a regular file.
  result = RawTruncate(writer.file, 0);
  return result == 0 ? 0 : Abandon(writer, result);
}

int AppendTextFile(TextWriter& writer, const std::string& path) {
  // Every write goes to the end of the file, wherever the cut leaves it.
  int result = OpenWriter(writer, path, RawOpenMode::kAppend);
  if (result != 0) return result;
  uint64_t size = 0;
  result = RawSize(writer.file, size);
  if (result == 0 && size > 0) {
    uint64_t from = size > 128 ? size - 128 : 0;
    char tail[128];
    size_t n = 0;
    result = RawReadAt(writer.file, from, tail, size - from, n);
    const void* mark = n > 0 ? std::memchr(tail, 26, n) : nullptr;
    if (result == 0 && mark != nullptr)
      result = RawTruncate(writer.file, from + (static_cast<const char*>(mark) - tail));
  }
  return result == 0 ? 0 : Abandon(writer, result);
}

void WriteText(TextWriter& writer, std::string_view text) {
  // A large text is handed to the file as it is rather than copied first.
  if (text.size() >= kWriteSize || (writer.pending.empty() && text.size() >= kDirectSize)) {
    FlushTextWriter(writer);
    WriteAll(writer, text.data(), text.size());
    return;
  }
  writer.pending.append(text);
  if (writer.pending.size() >= kWriteSize) FlushTextWriter(writer);
}

void WriteLineEnd(TextWriter& writer) {
  WriteText(writer, "\r\n");
}

int FlushTextWriter(TextWriter& writer) {
  WriteAll(writer, writer.pending.data(), writer.pending.size());
  writer.pending.clear();
  return writer.error;
}

int CloseTextWriter(TextWriter& writer) {
  if (!IsOpen(writer.file)) return NotOpenError();
  FlushTextWriter(writer);
  int closed = RawClose(writer.file);
  if (writer.error == 0) writer.error = closed;
  int result = writer.error;
  writer = TextWriter{};
  return result;
}

FileIdentity IdentityOfWriter(const TextWriter& writer) {
  return IdentityOfOpen(writer.file);
}
