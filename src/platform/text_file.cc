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

// Line ends are looked for 64 bytes at a time. The reader's buffer holds as
// many bytes past what a read may fill, so that a block that begins before the
// end of what was read, or a short line's copy, may be loaded whole.
constexpr size_t kBlockSize = 64;

// Sixty-four bytes, loaded once to be compared with several characters.
struct Block {
#if defined(__SSE2__)
  __m128i v[4];
#else
  const char* bytes;
#endif
};

[[gnu::always_inline]] inline Block LoadBlock(const char* bytes) {
  Block b;
#if defined(__SSE2__)
  for (int k = 0; k < 4; ++k) b.v[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes) + k);
#else
  b.bytes = bytes;
#endif
  return b;
}

// N characters to look for (some may repeat), made ready once for many blocks.
template <int N>
struct ByteSet {
#if defined(__SSE2__)
  __m128i wanted[N];
#else
  char wanted[N];
#endif
};

// The set of the characters of `chars` (one to N of them).
template <int N>
[[gnu::always_inline]] inline ByteSet<N> SetOf(std::string_view chars) {
  ByteSet<N> set;
  for (int i = 0; i < N; ++i) {
    char c = chars[std::min<size_t>(i, chars.size() - 1)];
#if defined(__SSE2__)
    set.wanted[i] = _mm_set1_epi8(c);
#else
    set.wanted[i] = c;
#endif
  }
  return set;
}

// One bit per byte of the block, set where the byte is in the set.
template <int N>
[[gnu::always_inline]] inline uint64_t BitsOf(const Block& b, const ByteSet<N>& set) {
  uint64_t bits = 0;
#if defined(__SSE2__)
  for (int k = 0; k < 4; ++k) {
    __m128i hits = _mm_cmpeq_epi8(b.v[k], set.wanted[0]);
    for (int i = 1; i < N; ++i) hits = _mm_or_si128(hits, _mm_cmpeq_epi8(b.v[k], set.wanted[i]));
    bits |= uint64_t{static_cast<uint16_t>(_mm_movemask_epi8(hits))} << (16 * k);
  }
#else
  for (int k = 0; k < 64; ++k)
    for (int i = 0; i < N; ++i) bits |= uint64_t{b.bytes[k] == set.wanted[i]} << k;
#endif
  return bits;
}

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
  for (;;) {
    ssize_t n = read(r.fd, r.buffer.data(), r.buffer.size() - kBlockSize);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) r.error = errno;
    if (n <= 0) {
      r.fileDone = true;
      return false;
    }
    r.end = n;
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
  reader.buffer.resize((bufferSize > 0 ? bufferSize : 1) + kBlockSize);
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
    size_t stop = FindStop(r);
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

// One bit per byte of a 64-byte block for each kind of byte a rule looks at.
struct BlockMasks {
  uint64_t cr = 0, lf = 0;
  uint64_t refused = 0;  // characters 26, and tabs under the blank rule
  uint64_t blank = 0;    // blanks, under the blank rule
  uint64_t first = 0;    // the character no line may begin with
  uint64_t last = 0;     // the characters no line may end with
};

// The number of bits set; a population-count instruction where the function
// it is inlined into may use one.
[[gnu::always_inline]] inline int CountBits(uint64_t x) {
  return __builtin_popcountll(x);
}

// The characters a rule looks for, made ready once for many blocks.
struct RuleSets {
  bool blankNormal, first, last;
  ByteSet<1> refusedFirst;
  ByteSet<4> refusedLast;
};

[[gnu::always_inline]] inline RuleSets SetsOf(const PlainLineRule& rule) {
  RuleSets sets;
  sets.blankNormal = rule.blankNormal;
  sets.first = rule.refusedFirst >= 0;
  sets.last = !rule.refusedLast.empty();
  char first = static_cast<char>(rule.refusedFirst);
  sets.refusedFirst = SetOf<1>(std::string_view(&first, 1));
  sets.refusedLast = SetOf<4>(sets.last ? rule.refusedLast : "\n");
  return sets;
}

[[gnu::always_inline]] inline BlockMasks MasksOf(const char* bytes, const RuleSets& sets) {
  Block block = LoadBlock(bytes);
  BlockMasks m;
  m.cr = BitsOf(block, SetOf<1>("\r"));
  m.lf = BitsOf(block, SetOf<1>("\n"));
  if (sets.blankNormal) {
    m.refused = BitsOf(block, SetOf<2>("\x1a\t"));
    m.blank = BitsOf(block, SetOf<1>(" "));
  } else {
    m.refused = BitsOf(block, SetOf<1>("\x1a"));
  }
  if (sets.first) m.first = BitsOf(block, sets.refusedFirst);
  if (sets.last) m.last = BitsOf(block, sets.refusedLast);
  return m;
}

// Lines ended by a line feed alone, written to `out` with carriage return +
// line feed as their ends; `out` is grown ahead of them, by as much as it
// took so far, and cut back to what was written at the end.
struct CrLfCopy {
  static constexpr size_t kRoom = 64 + 2;  // the widest copy of a short line and its line end
  size_t copied;                           // the first source byte not yet copied
  size_t start, written;                   // sizes of `out` before the call and so far
};

// Copies the lines of the source that end in `lineEnds` (bits of the block at
// `block`). Short lines are copied sixteen bytes at a time: what a copy writes
// past a line's end is written over by what follows, and the reader's buffer
// holds 64 bytes past every block looked at.
[[gnu::always_inline]] inline void CopyWithCrLf(const char* data, size_t block, uint64_t lineEnds,
                                                CrLfCopy& copy, std::string& out) {
  for (; lineEnds != 0; lineEnds &= lineEnds - 1) {
    size_t end = block + std::countr_zero(lineEnds);
    size_t length = end - copy.copied;
    if (copy.written + length + CrLfCopy::kRoom > out.size())
      out.resize(copy.written + length + CrLfCopy::kRoom + (copy.written - copy.start));
    char* to = out.data() + copy.written;
    if (length <= 64) {
      for (size_t k = 0; k < 64; k += 16) std::memcpy(to + k, data + copy.copied + k, 16);
    } else {
      std::memcpy(to, data + copy.copied, length);
    }
    std::memcpy(to + length, "\r\n", 2);
    copy.written += length + 2;
    copy.copied = end + 1;
  }
}

}  // namespace

// Looks at 64-byte blocks from the read position while every block qualifies
// as a whole, then takes the lines up to the last line end in them (under the
// empty-line rule, the last non-empty line's end). The line ends of one call
// are all carriage return + line feed, or all line feed; lines ended by a line
// feed alone are converted block by block as they are looked at, and what
// follows the lines taken is cut off again. Built twice where the compiler
// can: once for processors with a population-count instruction, chosen when
// the program starts, and once for any.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
__attribute__((target_clones("popcnt", "default")))
#endif
size_t
ReadPlainLines(TextReader& r, const PlainLineRule& rule, std::string& out) {
  if (r.textEnded) return 0;
  const char* data = r.buffer.data();
  const RuleSets sets = SetsOf(rule);
  const size_t maxLines = rule.maxLines;
  const bool spacedEmpty = rule.spacedEmpty;
  enum { kUndecided, kCrLf, kLf } ends = kUndecided;
  // Bits 63 of the last block: carriage returns, line feeds, and the bytes
  // that may not end a line; the first block begins a line.
  uint64_t carryCr = 0, carryLf = 1, carryBlank = 0, carryNotLast = 0;
  uint64_t carryEmpty = 0;  // the last one or two bits of its empty-line starts
  size_t counted = 0;       // lines ended in the blocks taken so far
  size_t takenEnd = 0, takenLines = 0;
  const size_t start = out.size();
  CrLfCopy copy{r.pos, start, start};
  // A block is looked at only when a byte follows it, so that the end of the
  // text is known after the lines taken.
  for (size_t b = r.pos; b + 64 < r.end; b += 64) {
    BlockMasks m = MasksOf(data + b, sets);
    if (ends == kUndecided && (m.cr | m.lf) != 0) ends = m.cr != 0 ? kCrLf : kLf;
    bool crLf = ends == kCrLf;
    int width = crLf ? 2 : 1;  // bytes of a line end
    uint64_t starts = (m.lf << 1) | carryLf;
    uint64_t lineEnds = crLf ? m.cr : m.lf;  // the first byte of each line end
    uint64_t notLast = m.blank | m.last;     // bytes that may not end a line
    uint64_t emptyStarts = starts & lineEnds;
    bool qualifies = (crLf ? m.lf == ((m.cr << 1) | carryCr) : m.cr == 0) && m.refused == 0 &&
                     ((starts & (m.first | m.blank)) | (m.blank & ((m.blank << 1) | carryBlank)) |
                      (notLast & (lineEnds >> 1)) | (carryNotLast & lineEnds)) == 0;
    if (spacedEmpty)
      qualifies = qualifies && (emptyStarts & (emptyStarts >> width)) == 0 &&
                  (emptyStarts & carryEmpty) == 0 && !(b == r.pos && (emptyStarts & 1));
    size_t blockLines = CountBits(m.lf);
    if (!qualifies || counted + blockLines > maxLines) break;
    uint64_t runEnds = m.lf;  // the ends of lines a run may end with
    if (spacedEmpty) runEnds &= ~(crLf ? (emptyStarts << 1) | (carryEmpty >> 1) : emptyStarts);
    if (runEnds != 0) {
      int last = 63 - std::countl_zero(runEnds);
      uint64_t upToLast = last == 63 ? ~uint64_t{0} : (uint64_t{2} << last) - 1;
      takenEnd = b + last + 1;
      takenLines = counted + CountBits(m.lf & upToLast);
    }
    if (!crLf) CopyWithCrLf(data, b, m.lf, copy, out);
    counted += blockLines;
    carryCr = m.cr >> 63;
    carryLf = m.lf >> 63;
    carryBlank = m.blank >> 63;
    carryNotLast = notLast >> 63;
    carryEmpty = emptyStarts >> (64 - width);
  }
  if (takenLines == 0) {
    out.resize(start);
    return 0;
  }
  if (ends == kCrLf) {
    out.append(data + r.pos, takenEnd - r.pos);
  } else {
    out.resize(start + (takenEnd - r.pos) + takenLines);
  }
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
