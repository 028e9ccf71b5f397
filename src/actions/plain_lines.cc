#include "actions/plain_lines.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/byte_blocks.h"
#include "platform/line_blocks.h"

namespace {

// The lowest `count` bits that are set in `bits`.
inline uint64_t LowestBits(uint64_t bits, size_t count) {
  uint64_t kept = 0;
  for (; count > 0 && bits != 0; --count) {
    kept |= bits & -bits;
    bits &= bits - 1;
  }
  return kept;
}

// The run for one kind of line end, `kFirst` when a first character is
// refused. Each block is compared with the block one byte before it, which
// gives, one bit per byte: line feeds, which end every line; the ends of empty
// lines (a line end right after a line feed); and the bytes that stop the run
// (a character 26, a line end of the other kind, a refused first character).
// Blocks are taken whole while nothing stops the run; in the block where
// something does, the lines before the line that holds it are still taken.
template <class Blocks, bool kCrLf, bool kFirst>
inline size_t TakeRun(const char* data, size_t limit, const PlainLineRule& rule, char* out,
                      size_t& written, size_t& consumed) {
  using B = Blocks;
  const size_t maxLines = rule.maxLines;
  const bool spacedEmpty = rule.spacedEmpty;
  const char first = static_cast<char>(rule.refusedFirst);
  const BlockPairs<B> pairs(data);
  uint64_t emptyBefore = 0;  // the ends of empty lines in the block before
  size_t counted = 0;        // lines ended in the blocks looked at so far
  // Where the last line a run may end with was seen: its block, the line
  // ends there that may be taken, and the lines before that block.
  size_t runBlock = 0, runCounted = 0;
  uint64_t runAllowed = 0, runEnds = 0;
  // Takes the lines of block `b` whose ends are in `allowed`: notes where the
  // run may end and, for LF lines, puts a carriage return before each end.
  auto takeBlock = [&](size_t b, uint64_t allowed, uint64_t emptyEnds, char* to) {
    if (const uint64_t ends = allowed & ~emptyEnds; ends != 0) {
      runBlock = b;
      runCounted = counted;
      runAllowed = allowed;
      runEnds = ends;
    }
    if constexpr (!kCrLf) InsertCarriageReturns<B>(data + b, allowed, to);
  };
  // A block is looked at only when a byte follows it, so that the end of the
  // text is known after the lines taken; and no more than the room holds.
  for (size_t b = 0; b + 64 < limit; b += 64) {
    const typename B::Lanes bytes = B::Load(data + b);
    // Each block is copied as it is looked at, moved on by the line feeds
    // before it when they get carriage returns (the room holds a block more
    // than the run), and what follows the lines taken is cut off again.
    char* const to = out + b + (kCrLf ? 0 : counted);
    B::Store(to, bytes);
    const typename B::Lanes before = pairs.Before(b);
    const typename B::Lanes lfs = B::Equal(bytes, '\n');
    const typename B::Lanes lineStarts = B::Equal(before, '\n');
    const typename B::Lanes contentEnds = kCrLf ? B::Equal(bytes, '\r') : lfs;
    typename B::Lanes stops = RefusedLanes<B, kCrLf>(bytes, before, lfs);
    if constexpr (kFirst) stops = B::Or(stops, B::And(B::Equal(bytes, first), lineStarts));
    const uint64_t lf = B::Bits(lfs);
    const uint64_t empty = B::Bits(B::And(contentEnds, lineStarts));
    // Under the empty-line rule: an empty line right after another, or as the
    // run's first line, stops the run, and the run ends with a line that is
    // not empty.
    uint64_t faults = 0, emptyEnds = 0;
    if (spacedEmpty) {
      faults =
          empty & (kCrLf ? (empty << 2) | (emptyBefore >> 62) : (empty << 1) | (emptyBefore >> 63));
      if (b == 0) faults |= empty & 1;
      emptyEnds = kCrLf ? (empty << 1) | (emptyBefore >> 63) : empty;
    }
    size_t blockLines = std::popcount(lf);
    if (faults == 0 && B::None(stops) && counted + blockLines <= maxLines) {
      takeBlock(b, lf, emptyEnds, to);
      counted += blockLines;
      emptyBefore = empty;
      continue;
    }
    // The block that stops the run: the lines before the line that holds
    // the first fault may be taken, and no more than `maxLines` in all.
    faults |= B::Bits(stops);
    uint64_t allowed = lf;
    if (faults != 0) {
      const int fault = std::countr_zero(faults);
      const uint64_t starts =
          B::Bits(lineStarts) & (fault == 63 ? ~uint64_t{0} : (uint64_t{2} << fault) - 1);
      const int start = starts == 0 ? 0 : 63 - std::countl_zero(starts);
      allowed &= (uint64_t{1} << start) - 1;
    }
    blockLines = std::popcount(allowed);
    if (counted + blockLines > maxLines) allowed = LowestBits(allowed, maxLines - counted);
    takeBlock(b, allowed, emptyEnds, to);
    break;
  }
  size_t takenEnd = 0, takenLines = 0;
  if (runEnds != 0) {
    const int lastEnd = 63 - std::countl_zero(runEnds);
    takenEnd = runBlock + lastEnd + 1;
    takenLines = runCounted + std::popcount(runAllowed & (~uint64_t{0} >> (63 - lastEnd)));
  }
  if (takenLines == 0) return 0;
  written = takenEnd + (kCrLf ? 0 : takenLines);
  consumed = takenEnd;
  return takenLines;
}

// The kind of the first line end decides which run is taken; a carriage
// return alone, or a character 26 first, is left to the caller.
template <class Blocks>
inline size_t TakePlainLines(const char* data, size_t size, const PlainLineRule& rule, char* out,
                             size_t& written, size_t& consumed) {
  using B = Blocks;
  const size_t limit = std::min(size, kPlainLinesBytes);
  const bool refusedFirst = rule.refusedFirst >= 0;
  switch (FirstLineEnding<B>(data, limit)) {
    case LineEnding::kLf:
      return refusedFirst ? TakeRun<B, false, true>(data, limit, rule, out, written, consumed)
                          : TakeRun<B, false, false>(data, limit, rule, out, written, consumed);
    case LineEnding::kCrLf:
      return refusedFirst ? TakeRun<B, true, true>(data, limit, rule, out, written, consumed)
                          : TakeRun<B, true, false>(data, limit, rule, out, written, consumed);
    case LineEnding::kNone:
      break;
  }
  return 0;
}

#if PARVEX_FAST_BLOCKS
PARVEX_FAST_ENTRY size_t TakeFast(const char* data, size_t size, const PlainLineRule& rule,
                                  char* out, size_t& written, size_t& consumed) {
  return TakePlainLines<FastBlocks>(data, size, rule, out, written, consumed);
}
#endif

[[gnu::flatten]] size_t TakePortable(const char* data, size_t size, const PlainLineRule& rule,
                                     char* out, size_t& written, size_t& consumed) {
  return TakePlainLines<PortableBlocks>(data, size, rule, out, written, consumed);
}

}  // namespace

size_t ReadPlainLines(TextReader& reader, const PlainLineRule& rule, char* out, size_t& written) {
  written = 0;
  const std::string_view text = BufferedText(reader);
  size_t lines, consumed = 0;
#if PARVEX_FAST_BLOCKS
  if (FastBlocksChosen(reader))
    lines = TakeFast(text.data(), text.size(), rule, out, written, consumed);
  else
#endif
    lines = TakePortable(text.data(), text.size(), rule, out, written, consumed);
  if (lines > 0) ConsumeText(reader, consumed);
  return lines;
}

size_t ReadPlainLines(TextReader& reader, const PlainLineRule& rule, std::string& out) {
  size_t start = out.size(), written;
  out.resize(start + kPlainLinesRoom);
  size_t count = ReadPlainLines(reader, rule, out.data() + start, written);
  out.resize(start + written);
  return count;
}
