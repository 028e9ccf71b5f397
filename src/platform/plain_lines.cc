#include "platform/plain_lines.h"

#include <bit>
#include <cstring>

#include "platform/byte_blocks.h"

namespace {

// One bit per byte of a 64-byte block for each kind of byte a rule looks at.
struct BlockMasks {
  uint64_t cr = 0, lf = 0;
  uint64_t refused = 0;  // characters 26, and tabs under the blank rule
  uint64_t blank = 0;    // blanks, under the blank rule
  uint64_t first = 0;    // the character no line may begin with
  uint64_t last = 0;     // the characters no line may end with
};

template <class Blocks>
inline BlockMasks MasksOf(const typename Blocks::Lanes& block, const PlainLineRule& rule) {
  using B = Blocks;
  BlockMasks m;
  m.cr = B::Bits(B::Equal(block, '\r'));
  m.lf = B::Bits(B::Equal(block, '\n'));
  if (rule.blankNormal) {
    m.refused = B::Bits(B::Or(B::Equal(block, 26), B::Equal(block, '\t')));
    m.blank = B::Bits(B::Equal(block, ' '));
  } else {
    m.refused = B::Bits(B::Equal(block, 26));
  }
  if (rule.refusedFirst >= 0)
    m.first = B::Bits(B::Equal(block, static_cast<char>(rule.refusedFirst)));
  for (char c : rule.refusedLast) m.last |= B::Bits(B::Equal(block, c));
  return m;
}

// Copies the lines of the source that end in `lineEnds` (bits of the block at
// `block`) to `out` at `written`, each with carriage return + line feed as its
// end. Short lines are copied sixteen bytes at a time: what a copy writes past
// a line's end is written over by what follows (the room has 64 bytes more
// than the lines need), and the reader's buffer holds 64 bytes past every
// block looked at.
inline void CopyWithCrLf(const char* data, size_t block, uint64_t lineEnds, size_t& copied,
                         char* out, size_t& written) {
  for (; lineEnds != 0; lineEnds &= lineEnds - 1) {
    size_t end = block + std::countr_zero(lineEnds);
    size_t length = end - copied;
    char* to = out + written;
    if (length <= 64) {
      for (size_t k = 0; k < 64; k += 16) std::memcpy(to + k, data + copied + k, 16);
    } else {
      std::memcpy(to, data + copied, length);
    }
    std::memcpy(to + length, "\r\n", 2);
    written += length + 2;
    copied = end + 1;
  }
}

// The lowest `count` bits that are set in `bits`.
inline uint64_t LowestBits(uint64_t bits, int count) {
  uint64_t kept = 0;
  for (; count > 0 && bits != 0; --count) {
    kept |= bits & -bits;
    bits &= bits - 1;
  }
  return kept;
}

// Looks at 64-byte blocks from the read position while every block qualifies
// as a whole; in the block that holds the first line that does not (or the
// line past `maxLines`), the lines before it are still looked at. Then takes
// the lines up to the last line end looked at (under the empty-line rule, the
// last non-empty line's end). The line ends of one call are all carriage
// return + line feed, or all line feed; lines ended by a line feed alone are
// converted block by block as they are looked at, and what follows the lines
// taken is cut off again.
template <class Blocks>
inline size_t TakePlainLines(TextReader& r, const PlainLineRule& ruleGiven, char* out,
                             size_t& written) {
  const PlainLineRule rule = ruleGiven;  // a copy that the writes to `out` cannot touch
  written = 0;
  if (r.textEnded) return 0;
  const char* data = r.buffer.data();
  const size_t maxLines = rule.maxLines;
  const bool spacedEmpty = rule.spacedEmpty;
  enum { kUndecided, kCrLf, kLf } ends = kUndecided;
  // Bits 63 of the last block: carriage returns, line feeds, and the bytes
  // that may not end a line; the first block begins a line.
  uint64_t carryCr = 0, carryLf = 1, carryBlank = 0, carryNotLast = 0;
  uint64_t carryEmpty = 0;  // the last one or two bits of its empty-line starts
  size_t counted = 0;       // lines ended in the blocks looked at so far
  size_t takenEnd = 0, takenLines = 0;
  size_t copied = r.pos, converted = 0;  // lines ended by a line feed: source and room used
  // A block is looked at only when a byte follows it, so that the end of the
  // text is known after the lines taken; and no more than the room holds.
  const size_t last = std::min(r.end, r.pos + kPlainLinesBytes);
  for (size_t b = r.pos; b + 64 < last; b += 64) {
    const typename Blocks::Lanes block = Blocks::Load(data + b);
    const BlockMasks m = MasksOf<Blocks>(block, rule);
    if (ends == kUndecided && (m.cr | m.lf) != 0) ends = m.cr != 0 ? kCrLf : kLf;
    const bool crLf = ends == kCrLf;
    const int width = crLf ? 2 : 1;  // bytes of a line end
    const uint64_t starts = (m.lf << 1) | carryLf;
    const uint64_t lineEnds = crLf ? m.cr : m.lf;  // the first byte of each line end
    const uint64_t notLast = m.blank | m.last;     // bytes that may not end a line
    const uint64_t emptyStarts = starts & lineEnds;
    // One bit in the line of each fault: a line end not of the call's kind,
    // a refused character, a line that begins or ends wrongly, two blanks.
    uint64_t faults = (crLf ? m.lf ^ ((m.cr << 1) | carryCr) : m.cr) | m.refused |
                      (starts & (m.first | m.blank)) | (m.blank & ((m.blank << 1) | carryBlank)) |
                      (notLast & (lineEnds >> 1)) | (carryNotLast & lineEnds);
    if (spacedEmpty) {
      faults |= (emptyStarts & (emptyStarts >> width)) | (emptyStarts & carryEmpty);
      if (b == r.pos) faults |= emptyStarts & 1;
    }
    // The line ends of the lines that qualify, up to the first that does not.
    uint64_t allowed = m.lf;
    bool stop = false;
    if (faults != 0) {
      int fault = std::countr_zero(faults);
      uint64_t startsUpTo = starts & (fault == 63 ? ~uint64_t{0} : (uint64_t{2} << fault) - 1);
      int start = startsUpTo == 0 ? 0 : 63 - std::countl_zero(startsUpTo);
      allowed &= (uint64_t{1} << start) - 1;
      stop = true;
    }
    size_t blockLines = std::popcount(allowed);
    if (counted + blockLines > maxLines) {
      allowed = LowestBits(allowed, static_cast<int>(maxLines - counted));
      blockLines = maxLines - counted;
      stop = true;
    }
    uint64_t runEnds = allowed;  // the ends of lines a run may end with
    if (spacedEmpty) runEnds &= ~(crLf ? (emptyStarts << 1) | (carryEmpty >> 1) : emptyStarts);
    if (runEnds != 0) {
      int lastEnd = 63 - std::countl_zero(runEnds);
      uint64_t upToLast = lastEnd == 63 ? ~uint64_t{0} : (uint64_t{2} << lastEnd) - 1;
      takenEnd = b + lastEnd + 1;
      takenLines = counted + std::popcount(allowed & upToLast);
    }
    if (!crLf) CopyWithCrLf(data, b, allowed, copied, out, converted);
    counted += blockLines;
    if (stop) break;
    carryCr = m.cr >> 63;
    carryLf = m.lf >> 63;
    carryBlank = m.blank >> 63;
    carryNotLast = notLast >> 63;
    carryEmpty = emptyStarts >> (64 - width);
  }
  if (takenLines == 0) return 0;
  if (ends == kCrLf) {
    std::memcpy(out, data + r.pos, takenEnd - r.pos);
    written = takenEnd - r.pos;
  } else {
    written = (takenEnd - r.pos) + takenLines;
  }
  r.pos = takenEnd;
  if (data[r.pos] == 26) r.textEnded = true;
  return takenLines;
}

#if PARVEX_FAST_BLOCKS
PARVEX_FAST_ENTRY size_t TakeFast(TextReader& r, const PlainLineRule& rule, char* out,
                                  size_t& written) {
  return TakePlainLines<FastBlocks>(r, rule, out, written);
}
#endif

[[gnu::flatten]] size_t TakePortable(TextReader& r, const PlainLineRule& rule, char* out,
                                     size_t& written) {
  return TakePlainLines<PortableBlocks>(r, rule, out, written);
}

}  // namespace

size_t ReadPlainLines(TextReader& reader, const PlainLineRule& rule, char* out, size_t& written) {
#if PARVEX_FAST_BLOCKS
  if (reader.fastBlocks) return TakeFast(reader, rule, out, written);
#endif
  return TakePortable(reader, rule, out, written);
}

size_t ReadPlainLines(TextReader& reader, const PlainLineRule& rule, std::string& out) {
  size_t start = out.size(), written;
  out.resize(start + kPlainLinesRoom);
  size_t count = ReadPlainLines(reader, rule, out.data() + start, written);
  out.resize(start + written);
  return count;
}
