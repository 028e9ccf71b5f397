// Line ends found 64 bytes at a time, over either build of the block routines
// (byte_blocks.h): what the text reader and the scanners that take runs of
// lines at once share, so that each looks for line ends in the same way.
// Called from a scanner's entry point, which takes them into its own body.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

#include "text/byte_blocks.h"

// One bit for each byte of the block that may end a line or the text: a
// carriage return, a line feed or a character 26.
template <class B>
inline uint64_t LineStops(const typename B::Lanes& bytes) {
  return B::Bits(B::Or(B::Or(B::Equal(bytes, '\r'), B::Equal(bytes, '\n')), B::Equal(bytes, 26)));
}

// How the lines of a run end. A run takes one kind only.
enum class LineEnding { kNone, kLf, kCrLf };

// The kind of the first line end in the blocks of `data` that have a byte
// after them within `size`: kNone when a carriage return alone or a character
// 26 comes first, or when nothing stops a line there.
template <class B>
inline LineEnding FirstLineEnding(const char* data, size_t size) {
  for (size_t b = 0; b + kBlockSize < size; b += kBlockSize) {
    const uint64_t stops = LineStops<B>(B::Load(data + b));
    if (stops == 0) continue;
    const size_t at = b + std::countr_zero(stops);
    if (data[at] == '\n') return LineEnding::kLf;
    if (data[at] == '\r' && data[at + 1] == '\n') return LineEnding::kCrLf;
    return LineEnding::kNone;
  }
  return LineEnding::kNone;
}

// A run of lines looked at block by block from `data` on, each block beside
// the block one byte before it, so that each byte is seen with the byte
// before it. The run begins a line: the byte before it counts as a line feed.
template <class B>
struct BlockPairs {
  const char* data;
  char firstBefore[kBlockSize];

  explicit BlockPairs(const char* runStart) : data(runStart) {
    firstBefore[0] = '\n';
    std::memcpy(firstBefore + 1, runStart, kBlockSize - 1);
  }
  // The 64 bytes before the block at `b`, a multiple of 64.
  typename B::Lanes Before(size_t b) const { return B::Load(b == 0 ? firstBefore : data + b - 1); }
};

// Carriage return + line feed for the lines of a block whose line feeds
// stand alone. The block at `from` has been stored at `to`; for each line
// feed in `lfs`, a carriage return goes where the line feed was, and the rest
// of the block, from the line feed on, is stored again one byte further on.
// Gives where the block's first byte would now go, `to` moved on by the
// carriage returns. No step depends on a line's length: the room has 64
// bytes past the block, and the source has 64 bytes past every block.
template <class B>
inline char* InsertCarriageReturns(const char* from, uint64_t lfs, char* to) {
  for (; lfs != 0; lfs &= lfs - 1) {
    const size_t at = std::countr_zero(lfs);
    to[at] = '\r';
    ++to;  // every byte from here on one further
    B::Store(to + at, B::Load(from + at));
  }
  return to;
}

// Which line ends a run of lines takes, by the kind of its lines (kCrLf:
// carriage return + line feed; otherwise line feed alone): the one rule of the
// text reader's scanners that take runs of lines at once. A run refuses the
// bytes of RefusedAnywhere wherever they stand (a character 26, and with line
// feeds alone any carriage return) and, with kCrLf, a line end of the other
// kind: a carriage return without a line feed after it, or a line feed without
// one before it (UnpairedLineEnds).
//
// A set of characters known when a scanner is built, for its comparisons and
// its tables (kAll).
template <char kFirst, char... kRest>
struct ByteSet {
  static constexpr char kCharacters[] = {kFirst, kRest...};
  static constexpr std::string_view kAll{kCharacters, 1 + sizeof...(kRest)};
  // Where a byte of the block is one of them: one comparison for each.
  template <class B>
  [[gnu::always_inline]] static typename B::Lanes Where(const typename B::Lanes& bytes) {
    typename B::Lanes any = B::Equal(bytes, kFirst);
    ((any = B::Or(any, B::Equal(bytes, kRest))), ...);
    return any;
  }
};
template <bool kCrLf>
using RefusedAnywhere = std::conditional_t<kCrLf, ByteSet<26>, ByteSet<26, '\r'>>;

// With kCrLf, the line ends of the other kind, from `afterCr`, where the byte
// before is a carriage return, and `lfs`, the line feeds: as lanes or as bits.
template <class B>
inline typename B::Lanes UnpairedLineEnds(const typename B::Lanes& afterCr,
                                          const typename B::Lanes& lfs) {
  return B::Xor(afterCr, lfs);
}
[[gnu::always_inline]] inline uint64_t UnpairedLineEnds(uint64_t afterCr, uint64_t lfs) {
  return afterCr ^ lfs;
}

// The bytes of the block that the run does not take. `lfs` are its line feeds.
template <class B, bool kCrLf>
inline typename B::Lanes RefusedLanes(const typename B::Lanes& bytes,
                                      const typename B::Lanes& before,
                                      const typename B::Lanes& lfs) {
  const typename B::Lanes anywhere = RefusedAnywhere<kCrLf>::template Where<B>(bytes);
  if constexpr (kCrLf) return B::Or(anywhere, UnpairedLineEnds<B>(B::Equal(before, '\r'), lfs));
  return anywhere;
}
