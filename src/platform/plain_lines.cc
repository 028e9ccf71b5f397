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
// follows the lines taken is cut off again.
PARVEX_POPCOUNT_CLONES size_t ReadPlainLines(TextReader& r, const PlainLineRule& rule,
                                             std::string& out) {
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
