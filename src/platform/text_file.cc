#include "platform/text_file.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr size_t kWriteSize = 1 << 20;
constexpr size_t kDirectSize = 1 << 16;

// A cached position not yet sought in the buffer's present content.
constexpr size_t kNotSought = ~size_t{0};

// Position of `c` at or after `from`, or `end` when it does not occur.
size_t FindByte(const TextReader& r, char c, size_t from) {
  const void* hit = std::memchr(r.buffer.data() + from, c, r.end - from);
  return hit ? static_cast<const char*>(hit) - r.buffer.data() : r.end;
}

// Replaces the buffer's content by the next bytes of the file. False when
// there are none (or the read failed).
bool Refill(TextReader& r) {
  r.pos = r.end = 0;
  r.nextCr = r.nextLf = r.nextSub = kNotSought;
  if (r.fileDone) return false;
  for (;;) {
    ssize_t n = read(r.fd, r.buffer.data(), r.buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) r.error = errno;
    if (n <= 0) {
      r.fileDone = true;
      return false;
    }
    r.end = n;
    r.nextCr = r.nextLf = r.nextSub = kNotSought;  // sought when a line is read
    return true;
  }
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
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    close(fd);
    return EISDIR;
  }
  posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  reader.fd = fd;
  reader.buffer.resize(bufferSize > 0 ? bufferSize : 1);
  Refill(reader);
  NoteEnd(reader);
  return 0;
}

std::string_view ReadTextLine(TextReader& r) {
  if (r.textEnded) return {};
  bool split = false;  // the line is kept in `joined`, not in the buffer
  // Moves the line into `joined` and reads the next buffer; false at the end of the file.
  auto keepAndRefill = [&](std::string_view piece) {
    if (!split) r.joined.assign(piece);
    split = true;
    return Refill(r);
  };
  for (;;) {
    if (r.nextCr < r.pos || r.nextCr == kNotSought) r.nextCr = FindByte(r, '\r', r.pos);
    if (r.nextLf < r.pos || r.nextLf == kNotSought) r.nextLf = FindByte(r, '\n', r.pos);
    if (r.nextSub < r.pos || r.nextSub == kNotSought) r.nextSub = FindByte(r, 26, r.pos);
    size_t stop = std::min({r.nextCr, r.nextLf, r.nextSub});
    std::string_view piece(r.buffer.data() + r.pos, stop - r.pos);
    if (split) r.joined.append(piece);
    if (stop == r.end) {
      // The line goes on past the buffer.
      if (!keepAndRefill(piece)) {
        r.textEnded = true;
        return r.joined;
      }
      continue;
    }
    char terminator = r.buffer[stop];
    if (terminator == 26) {
      r.pos = stop;
      r.textEnded = true;
      return split ? std::string_view(r.joined) : piece;
    }
    r.pos = stop + 1;
    if (r.pos == r.end && !keepAndRefill(piece)) {
      r.textEnded = true;
      return r.joined;
    }
    if (terminator == '\r' && r.buffer[r.pos] == '\n') {
      ++r.pos;
      if (r.pos == r.end && !keepAndRefill(piece)) {
        r.textEnded = true;
        return r.joined;
      }
    }
    if (r.buffer[r.pos] == 26) r.textEnded = true;
    return split ? std::string_view(r.joined) : piece;
  }
}

namespace {

// One bit per byte of a 64-byte block: carriage returns, line feeds,
// characters 26 and the `special` character.
struct BlockMasks {
  uint64_t cr = 0, lf = 0, sub = 0, special = 0;
};

// The number of bits set; a population-count instruction where the function
// it is inlined into may use one.
[[gnu::always_inline]] inline int CountBits(uint64_t x) {
  return __builtin_popcountll(x);
}

[[gnu::always_inline]] inline BlockMasks MasksOf(const char* block, int special) {
  BlockMasks m;
#if defined(__SSE2__)
  __m128i v[4];
  for (int k = 0; k < 4; ++k) v[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block) + k);
  auto bitsOf = [&v](char c) {
    const __m128i wanted = _mm_set1_epi8(c);
    uint64_t b0 = static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v[0], wanted)));
    uint64_t b1 = static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v[1], wanted)));
    uint64_t b2 = static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v[2], wanted)));
    uint64_t b3 = static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v[3], wanted)));
    return b0 | b1 << 16 | b2 << 32 | b3 << 48;
  };
  m.cr = bitsOf('\r');
  m.lf = bitsOf('\n');
  m.sub = bitsOf(26);
  if (special >= 0) m.special = bitsOf(static_cast<char>(special));
#else
  for (int i = 0; i < 64; ++i) {
    uint64_t bit = uint64_t{1} << i;
    char c = block[i];
    if (c == '\r') m.cr |= bit;
    if (c == '\n') m.lf |= bit;
    if (c == 26) m.sub |= bit;
    if (special >= 0 && c == static_cast<char>(special)) m.special |= bit;
  }
#endif
  return m;
}

// Copies the `lines` lines of [from, from + size), each ended by a line feed
// alone, to `out` with carriage return + line feed as their ends. `readable`
// bytes from `from` may be read, at least up to the next multiple of 64 after
// the range. Short lines are copied sixteen bytes at a time; what a copy
// writes past a line's end is written over by what follows.
void AppendWithCrLf(const char* from, size_t size, size_t readable, size_t lines,
                    std::string& out) {
  constexpr size_t kSlack = 80;  // room for the last sixteen-byte copies
  size_t old = out.size();
  out.resize(old + size + lines + kSlack);
  char* to = out.data() + old;
  size_t done = 0;  // bytes of the range copied
  for (size_t block = 0; block < size; block += 64) {
    uint64_t ends = MasksOf(from + block, -1).lf;
    if (size - block < 64) ends &= (uint64_t{1} << (size - block)) - 1;
    while (ends != 0) {
      size_t end = block + std::countr_zero(ends);
      size_t length = end - done;
      if (length <= 64 && done + 64 <= readable) {
        for (size_t k = 0; k < 64; k += 16) std::memcpy(to + k, from + done + k, 16);
      } else {
        std::memcpy(to, from + done, length);
      }
      to += length;
      std::memcpy(to, "\r\n", 2);
      to += 2;
      done = end + 1;
      ends &= ends - 1;
    }
  }
  out.resize(old + size + lines);
}

}  // namespace

// Looks at 64-byte blocks from the read position while every block qualifies
// as a whole, then takes the lines up to the last non-empty line's end. The
// line ends of one call are all carriage return + line feed, or all line feed.
// Built twice where the compiler can: once for processors with a
// population-count instruction, chosen when the program starts, and once for any.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
__attribute__((target_clones("popcnt", "default")))
#endif
size_t
ReadPlainLines(TextReader& r, size_t maxLines, int special, std::string& out) {
  if (r.textEnded) return 0;
  const char* data = r.buffer.data();
  enum { kUndecided, kCrLf, kLf } ends = kUndecided;
  uint64_t carryCr = 0;     // bit 63 of the last block's carriage returns
  uint64_t carryLf = 1;     // bit 63 of its line feeds; the first block begins a line
  uint64_t carryEmpty = 0;  // its last one or two bits of empty-line starts
  size_t counted = 0;       // lines ended in the blocks taken so far
  size_t takenEnd = 0, takenLines = 0;
  // A block is looked at only when a byte follows it, so that the end of the
  // text is known after the lines taken.
  for (size_t b = r.pos; b + 64 < r.end; b += 64) {
    BlockMasks m = MasksOf(data + b, special);
    if (ends == kUndecided && (m.cr | m.lf) != 0) ends = m.cr != 0 ? kCrLf : kLf;
    bool crLf = ends == kCrLf;
    int width = crLf ? 2 : 1;  // bytes of a line end
    uint64_t starts = (m.lf << 1) | carryLf;
    uint64_t emptyStarts = starts & (crLf ? m.cr : m.lf);
    bool qualifies = (crLf ? m.lf == ((m.cr << 1) | carryCr) : m.cr == 0) && m.sub == 0 &&
                     (starts & m.special) == 0 && (emptyStarts & (emptyStarts >> width)) == 0 &&
                     (emptyStarts & carryEmpty) == 0 && !(b == r.pos && (emptyStarts & 1));
    size_t blockLines = CountBits(m.lf);
    if (!qualifies || counted + blockLines > maxLines) break;
    uint64_t emptyEnds = crLf ? (emptyStarts << 1) | (carryEmpty >> 1) : emptyStarts;
    uint64_t textEnds = m.lf & ~emptyEnds;
    if (textEnds != 0) {
      int last = 63 - std::countl_zero(textEnds);
      uint64_t upToLast = last == 63 ? ~uint64_t{0} : (uint64_t{2} << last) - 1;
      takenEnd = b + last + 1;
      takenLines = counted + CountBits(m.lf & upToLast);
    }
    counted += blockLines;
    carryCr = m.cr >> 63;
    carryLf = m.lf >> 63;
    carryEmpty = emptyStarts >> (64 - width);
  }
  if (takenLines == 0) return 0;
  if (ends == kCrLf)
    out.append(data + r.pos, takenEnd - r.pos);
  else
    AppendWithCrLf(data + r.pos, takenEnd - r.pos, r.buffer.size() - r.pos, takenLines, out);
  r.pos = takenEnd;
  if (data[r.pos] == 26) r.textEnded = true;
  return takenLines;
}

void CloseTextReader(TextReader& reader) {
  if (reader.fd >= 0) close(reader.fd);
  reader = TextReader{};
}

namespace {

void WriteAll(TextWriter& w, const char* data, size_t size) {
  while (size > 0 && w.error == 0) {
    ssize_t n = write(w.fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0)
      w.error = errno;
    else if (n == 0)
      w.error = EIO;
    else {
      data += n;
      size -= n;
    }
  }
}

int OpenWriter(TextWriter& writer, const std::string& path, int flags) {
  writer = TextWriter{};
  int fd = open(path.c_str(), O_CLOEXEC | flags, 0666);
  if (fd < 0) return errno;
  writer.fd = fd;
  writer.pending.reserve(kWriteSize + 4096);
  return 0;
}

}  // namespace

int CreateTextFile(TextWriter& writer, const std::string& path) {
  return OpenWriter(writer, path, O_WRONLY | O_CREAT | O_TRUNC);
}

int AppendTextFile(TextWriter& writer, const std::string& path) {
  // Read access too: the tail is searched for the end-of-text mark.
  int result = OpenWriter(writer, path, O_RDWR | O_CREAT);
  if (result != 0) return result;
  struct stat st;
  if (fstat(writer.fd, &st) != 0) result = errno;
  off_t size = result == 0 ? st.st_size : 0;
  if (result == 0 && S_ISREG(st.st_mode) && size > 0) {
    off_t from = size > 128 ? size - 128 : 0;
    char tail[128];
    ssize_t n = pread(writer.fd, tail, size - from, from);
    if (n < 0) result = errno;
    const void* mark = n > 0 ? std::memchr(tail, 26, n) : nullptr;
    if (mark != nullptr) {
      size = from + (static_cast<const char*>(mark) - tail);
      if (ftruncate(writer.fd, size) != 0) result = errno;
    }
  }
  if (result == 0 && lseek(writer.fd, 0, SEEK_END) < 0) result = errno;
  if (result != 0) {
    close(writer.fd);
    writer = TextWriter{};
  }
  return result;
}

void WriteText(TextWriter& writer, std::string_view text) {
  // A large text is handed to the file as it is rather than copied first.
  if (text.size() >= kWriteSize || (writer.pending.empty() && text.size() >= kDirectSize)) {
    WriteAll(writer, writer.pending.data(), writer.pending.size());
    writer.pending.clear();
    WriteAll(writer, text.data(), text.size());
    return;
  }
  writer.pending.append(text);
  if (writer.pending.size() >= kWriteSize) {
    WriteAll(writer, writer.pending.data(), writer.pending.size());
    writer.pending.clear();
  }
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
  if (writer.fd < 0) return EBADF;
  WriteAll(writer, writer.pending.data(), writer.pending.size());
  if (close(writer.fd) != 0 && writer.error == 0) writer.error = errno;
  int result = writer.error;
  writer = TextWriter{};
  return result;
}
