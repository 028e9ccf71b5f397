#include "actions/plain_lines.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "text/byte_blocks.h"
#include "text/line_blocks.h"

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

// `bits`, one per byte of a block, moved `k` bytes on, with the last `k` of
// `before`, those of the block before, coming in at the start.
inline uint64_t ShiftIn(uint64_t bits, uint64_t before, int k) {
  return bits << k | before >> (64 - k);
}

// One past the last line feed before `end`, a multiple of 64 after one.
template <class B>
inline size_t LastLineEnd(const char* data, size_t end) {
  for (;; end -= 64)
    if (const uint64_t lf = B::Bits(B::Equal(B::Load(data + end - 64), '\n')); lf != 0)
      return end - std::countl_zero(lf);
}

// The run for one kind of line end, `kFirst` when a first character is
// refused and `kSpaced` under the empty-line rule. Each block gives, one bit
// per byte, its line feeds (and carriage returns, for CR LF lines); moved on
// with those of the block before, they give the line starts and the byte
// before each line feed, so that each byte is loaded once. The bits of the
// bytes seldom seen (see below) are made only for a block that holds one.
// Blocks are taken whole while nothing stops the run; in the block where
// something does, the lines before the line that holds it are still taken.
template <class Blocks, bool kCrLf, bool kFirst, bool kSpaced>
inline size_t TakeRun(const char* data, size_t limit, const PlainLineRule& rule, char* out,
                      size_t& written, size_t& consumed) {
  using B = Blocks;
  const size_t maxLines = rule.maxLines;
  const char first = static_cast<char>(rule.refusedFirst);
  if (kSpaced && data[0] == (kCrLf ? '\r' : '\n')) return 0;  // an empty first line
  // The bits of the block before; the run begins a line.
  uint64_t lfBefore = uint64_t{1} << 63, crBefore = 0, emptyBefore = 0;
  size_t counted = 0;    // lines taken so far
  uint64_t allowed = 0;  // the line ends taken in the block that stops the run
  size_t b = 0;
  // A block is looked at only when a byte follows it, so that the end of the
  // text is known after the lines taken; and no more than the room holds.
  for (; b + 64 < limit; b += 64) {
    const typename B::Lanes bytes = B::Load(data + b);
    // Each block is copied as it is looked at, moved on by the line feeds
    // before it when they get carriage returns (the room holds a block more
    // than the run), and what follows the lines taken is cut off again.
    char* const to = out + b + (kCrLf ? 0 : counted);
    B::Store(to, bytes);
    const uint64_t lf = B::Bits(B::Equal(bytes, '\n'));
    const uint64_t cr = kCrLf ? B::Bits(B::Equal(bytes, '\r')) : 0;
    const uint64_t lineStarts = ShiftIn(lf, lfBefore, 1);
    // What stops the run: with kCrLf, a line feed without a carriage return
    // before it or a carriage return without a line feed after it; under
    // the empty-line rule, an empty line right after another.
    uint64_t stops = kCrLf ? UnpairedLineEnds(ShiftIn(cr, crBefore, 1), lf) : 0;
    uint64_t empty = 0;  // where empty lines begin
    if constexpr (kSpaced) {
      empty = (kCrLf ? cr : lf) & lineStarts;
      stops |= empty & ShiftIn(empty, emptyBefore, kCrLf ? 2 : 1);
    }
    // And the bytes the run refuses wherever they stand (line_blocks.h), or a
    // refused first character at a line start: bytes seldom seen, so that
    // their bits are looked for only in a block that holds one of them.
    using Refused = RefusedAnywhere<kCrLf>;
    static_assert(Refused::kAll.size() <= 2);
    typename B::Lanes rare = Refused::template Where<B>(bytes);
    if constexpr (kFirst) rare = B::Or(rare, B::Equal(bytes, first));
    if (!B::None(rare)) {
      stops |= B::Bits(B::Equal(bytes, Refused::kAll[0]));
      if constexpr (Refused::kAll.size() > 1) stops |= B::Bits(B::Equal(bytes, Refused::kAll[1]));
      if constexpr (kFirst) stops |= B::Bits(B::Equal(bytes, first)) & lineStarts;
    }
    const size_t blockLines = std::popcount(lf);
    if (stops == 0 && counted + blockLines <= maxLines) [[likely]] {
      if constexpr (!kCrLf) InsertCarriageReturns<B>(data + b, lf, to);
      counted += blockLines;
      lfBefore = lf;
      crBefore = cr;
      emptyBefore = empty;
      continue;
    }
    // The block that stops the run: the lines before the line that holds
    // the first stop may be taken, and no more than `maxLines` in all.
    allowed = lf;
    if (stops != 0) {
      const int stop = std::countr_zero(stops);
      const uint64_t starts = lineStarts & (stop == 63 ? ~uint64_t{0} : (uint64_t{2} << stop) - 1);
      const int start = starts == 0 ? 0 : 63 - std::countl_zero(starts);
      allowed &= (uint64_t{1} << start) - 1;
    }
    if (counted + std::popcount(allowed) > maxLines)
      allowed = LowestBits(allowed, maxLines - counted);
    if constexpr (!kCrLf) InsertCarriageReturns<B>(data + b, allowed, to);
    counted += std::popcount(allowed);
    break;
  }
  if (counted == 0) return 0;
  size_t end = allowed != 0 ? b + 64 - std::countl_zero(allowed) : LastLineEnd<B>(data, b);
  // Under the empty-line rule the run ends with a line that is not empty:
  // an empty last line goes, and the line before it, which is there (the
  // first line is not empty), is not empty.
  if (kSpaced && data[end - (kCrLf ? 3 : 2)] == '\n') {
    end -= kCrLf ? 2 : 1;
    --counted;
  }
  written = end + (kCrLf ? 0 : counted);
  consumed = end;
  return counted;
}

// The run for the rule: an instance for each kind of rule, so that no block
// looks at the rule's parts that do not apply.
template <class B, bool kCrLf>
inline size_t TakeRunOf(const char* data, size_t limit, const PlainLineRule& rule, char* out,
                        size_t& written, size_t& consumed) {
  const bool refusedFirst = rule.refusedFirst >= 0;
  if (rule.spacedEmpty)
    return refusedFirst ? TakeRun<B, kCrLf, true, true>(data, limit, rule, out, written, consumed)
                        : TakeRun<B, kCrLf, false, true>(data, limit, rule, out, written, consumed);
  return refusedFirst ? TakeRun<B, kCrLf, true, false>(data, limit, rule, out, written, consumed)
                      : TakeRun<B, kCrLf, false, false>(data, limit, rule, out, written, consumed);
}

// The kind of the first line end decides which run is taken; a carriage
// return alone, or a character 26 first, is left to the caller.
template <class Blocks>
inline size_t TakePlainLines(const char* data, size_t size, const PlainLineRule& rule, char* out,
                             size_t& written, size_t& consumed) {
  using B = Blocks;
  const size_t limit = std::min(size, kPlainLinesBytes);
  switch (FirstLineEnding<B>(data, limit)) {
    case LineEnding::kLf:
      return TakeRunOf<B, false>(data, limit, rule, out, written, consumed);
    case LineEnding::kCrLf:
      return TakeRunOf<B, true>(data, limit, rule, out, written, consumed);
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
