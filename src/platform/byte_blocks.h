// Scanning 64 bytes at a time: one bit per byte for the bytes of a small set.
// Used by the text reader for its line ends and for runs of plain lines, and
// sixteen bytes at a time for the blanks of short texts. Whatever depends on
// the processor's instructions is kept here.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Marks a function that counts bits in its loops: built twice where the
// compiler can, once for processors with a population-count instruction,
// chosen when the program starts, and once for any.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && defined(__ELF__)
#define PARVEX_POPCOUNT_CLONES __attribute__((target_clones("popcnt", "default")))
#else
#define PARVEX_POPCOUNT_CLONES
#endif

// The number of bits set; a population-count instruction where the function
// it is inlined into may use one.
[[gnu::always_inline]] inline int CountBits(uint64_t x) {
  return std::popcount(x);
}

// Line ends are looked for 64 bytes at a time. The reader's buffer holds as
// many bytes past what a read may fill, so that a block that begins before the
// end of what was read, or a short line's copy, may be loaded whole.
inline constexpr size_t kBlockSize = 64;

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

// One bit for each of the sixteen bytes at `bytes` that is `c`.
[[gnu::always_inline]] inline unsigned BitsOf16(const char* bytes, char c) {
#if defined(__SSE2__)
  __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_set1_epi8(c))));
#else
  unsigned bits = 0;
  for (int k = 0; k < 16; ++k) bits |= unsigned{bytes[k] == c} << k;
  return bits;
#endif
}
