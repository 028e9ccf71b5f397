// Scanning 64 bytes at a time. A block of bytes is compared with characters
// and ranges of them, byte by byte; the comparisons are combined, still one
// byte per lane, and turned into one bit per byte only where the scan needs
// the bits. Used for line ends (line_blocks.h) by the text reader and by the
// scanners that take runs of lines at once; and sixteen bytes at a time for
// the blanks of short texts.
//
// The scanners are written once, as templates over a build of these
// routines, and built twice: `PortableBlocks` for any processor (sixteen
// bytes a step where the compiler has SSE2, as on every x86-64, a byte at a
// time elsewhere) and, where PARVEX_FAST_BLOCKS is 1, `FastBlocks` for
// processors with AVX2 and BMI2, chosen when the program starts
// (FastBlocksHere). Only this file holds instructions of a particular processor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The second build needs GCC's or Clang's target attributes and their
// processor check, on x86-64 with ELF objects; MinGW gets the portable build
// only, and so does a build with PARVEX_PORTABLE_BLOCKS defined (CMake's
// option of that name), for measuring it on a processor that has AVX2. It
// also needs an optimizing build: only there does an entry point take the
// scanner templates into its own body. Unoptimized, those templates stay
// functions of their own, built without AVX2, which hand its values on
// through stack slots not aligned for them (a crash at the first one).
#if defined(__x86_64__) && defined(__GNUC__) && defined(__ELF__) && defined(__OPTIMIZE__) && \
    !defined(PARVEX_PORTABLE_BLOCKS)
#define PARVEX_FAST_BLOCKS 1
#include <immintrin.h>
// A routine of the fast build, and a scanner's entry point into it, which
// takes every routine it calls into its own body, built for AVX2 and BMI2.
#define PARVEX_FAST_ROUTINE __attribute__((target("avx2,bmi,bmi2,popcnt"))) inline
#define PARVEX_FAST_ENTRY __attribute__((target("avx2,bmi,bmi2,popcnt"), flatten))
#else
#define PARVEX_FAST_BLOCKS 0
#endif

// Line ends are looked for 64 bytes at a time. The reader's buffer holds as
// many bytes past what a read may fill, so that a block that begins before the
// end of what was read, or a short line's copy, may be loaded whole.
inline constexpr size_t kBlockSize = 64;

struct PortableBlocks {
  // Sixty-four bytes, or the outcome of a comparison for each of them (all
  // bits of a lane set where it holds).
#if defined(__SSE2__)
  struct Lanes {
    __m128i v[4];
  };
#else
  struct Lanes {
    unsigned char v[64];
  };
#endif

  [[gnu::always_inline]] static Lanes Load(const char* bytes) {
    Lanes b;
#if defined(__SSE2__)
    for (int k = 0; k < 4; ++k)
      b.v[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes) + k);
#else
    std::memcpy(b.v, bytes, 64);
#endif
    return b;
  }

  [[gnu::always_inline]] static void Store(char* to, const Lanes& b) {
#if defined(__SSE2__)
    for (int k = 0; k < 4; ++k) _mm_storeu_si128(reinterpret_cast<__m128i*>(to) + k, b.v[k]);
#else
    std::memcpy(to, b.v, 64);
#endif
  }

  // Where the byte is `c`.
  [[gnu::always_inline]] static Lanes Equal(const Lanes& b, char c) {
    Lanes r;
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi8(c);
    for (int k = 0; k < 4; ++k) r.v[k] = _mm_cmpeq_epi8(b.v[k], wanted);
#else
    for (int k = 0; k < 64; ++k) r.v[k] = b.v[k] == static_cast<unsigned char>(c) ? 0xff : 0;
#endif
    return r;
  }

  // Where the byte is `low` to `high`, as unsigned values.
  [[gnu::always_inline]] static Lanes Within(const Lanes& b, char low, char high) {
    Lanes r;
#if defined(__SSE2__)
    const __m128i base = _mm_set1_epi8(low), width = _mm_set1_epi8(static_cast<char>(high - low));
    for (int k = 0; k < 4; ++k) {
      __m128i above = _mm_sub_epi8(b.v[k], base);
      r.v[k] = _mm_cmpeq_epi8(_mm_min_epu8(above, width), above);
    }
#else
    for (int k = 0; k < 64; ++k)
      r.v[k] = static_cast<unsigned char>(b.v[k] - static_cast<unsigned char>(low)) <=
                       static_cast<unsigned char>(high - low)
                   ? 0xff
                   : 0;
#endif
    return r;
  }

  [[gnu::always_inline]] static Lanes And(const Lanes& a, const Lanes& b) {
    Lanes r;
#if defined(__SSE2__)
    for (int k = 0; k < 4; ++k) r.v[k] = _mm_and_si128(a.v[k], b.v[k]);
#else
    for (int k = 0; k < 64; ++k) r.v[k] = a.v[k] & b.v[k];
#endif
    return r;
  }

  [[gnu::always_inline]] static Lanes Or(const Lanes& a, const Lanes& b) {
    Lanes r;
#if defined(__SSE2__)
    for (int k = 0; k < 4; ++k) r.v[k] = _mm_or_si128(a.v[k], b.v[k]);
#else
    for (int k = 0; k < 64; ++k) r.v[k] = a.v[k] | b.v[k];
#endif
    return r;
  }

  [[gnu::always_inline]] static Lanes Xor(const Lanes& a, const Lanes& b) {
    Lanes r;
#if defined(__SSE2__)
    for (int k = 0; k < 4; ++k) r.v[k] = _mm_xor_si128(a.v[k], b.v[k]);
#else
    for (int k = 0; k < 64; ++k) r.v[k] = a.v[k] ^ b.v[k];
#endif
    return r;
  }

  // True when the comparison held nowhere.
  [[gnu::always_inline]] static bool None(const Lanes& b) {
#if defined(__SSE2__)
    __m128i any = _mm_or_si128(_mm_or_si128(b.v[0], b.v[1]), _mm_or_si128(b.v[2], b.v[3]));
    return _mm_movemask_epi8(any) == 0;
#else
    unsigned char any = 0;
    for (int k = 0; k < 64; ++k) any |= b.v[k];
    return any == 0;
#endif
  }

  // One bit per lane, set where the comparison held.
  [[gnu::always_inline]] static uint64_t Bits(const Lanes& b) {
    uint64_t bits = 0;
#if defined(__SSE2__)
    for (int k = 0; k < 4; ++k)
      bits |= uint64_t{static_cast<uint16_t>(_mm_movemask_epi8(b.v[k]))} << (16 * k);
#else
    for (int k = 0; k < 64; ++k) bits |= static_cast<uint64_t>(b.v[k] >> 7) << k;
#endif
    return bits;
  }
};

#if PARVEX_FAST_BLOCKS
struct FastBlocks {
  struct Lanes {
    __m256i low, high;  // bytes 0 to 31 and 32 to 63
  };

  PARVEX_FAST_ROUTINE static Lanes Load(const char* bytes) {
    return {_mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes)),
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + 32))};
  }

  PARVEX_FAST_ROUTINE static void Store(char* to, const Lanes& b) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), b.low);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + 32), b.high);
  }

  PARVEX_FAST_ROUTINE static Lanes Equal(const Lanes& b, char c) {
    const __m256i wanted = _mm256_set1_epi8(c);
    return {_mm256_cmpeq_epi8(b.low, wanted), _mm256_cmpeq_epi8(b.high, wanted)};
  }

  PARVEX_FAST_ROUTINE static Lanes Within(const Lanes& b, char low, char high) {
    const __m256i base = _mm256_set1_epi8(low), width = _mm256_set1_epi8(high - low);
    __m256i lowAbove = _mm256_sub_epi8(b.low, base), highAbove = _mm256_sub_epi8(b.high, base);
    return {_mm256_cmpeq_epi8(_mm256_min_epu8(lowAbove, width), lowAbove),
            _mm256_cmpeq_epi8(_mm256_min_epu8(highAbove, width), highAbove)};
  }

  PARVEX_FAST_ROUTINE static Lanes And(const Lanes& a, const Lanes& b) {
    return {_mm256_and_si256(a.low, b.low), _mm256_and_si256(a.high, b.high)};
  }

  PARVEX_FAST_ROUTINE static Lanes Or(const Lanes& a, const Lanes& b) {
    return {_mm256_or_si256(a.low, b.low), _mm256_or_si256(a.high, b.high)};
  }

  PARVEX_FAST_ROUTINE static Lanes Xor(const Lanes& a, const Lanes& b) {
    return {_mm256_xor_si256(a.low, b.low), _mm256_xor_si256(a.high, b.high)};
  }

  PARVEX_FAST_ROUTINE static bool None(const Lanes& b) {
    __m256i any = _mm256_or_si256(b.low, b.high);
    return _mm256_testz_si256(any, any);
  }

  PARVEX_FAST_ROUTINE static uint64_t Bits(const Lanes& b) {
    return uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(b.low))} |
           uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(b.high))} << 32;
  }

  // Sixteen bytes, the same in every lane of sixteen: a table for Classify.
  PARVEX_FAST_ROUTINE static Lanes Table(const unsigned char (&entries)[16]) {
    const __m256i t =
        _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(entries)));
    return {t, t};
  }

  // For each byte, the entry of `low` for its low four bits and the entry
  // of `high` for its high four bits, ANDed: two table lookups in place of
  // many comparisons.
  PARVEX_FAST_ROUTINE static Lanes Classify(const Lanes& b, const Lanes& low, const Lanes& high) {
    return {Classify32(b.low, low.low, high.low), Classify32(b.high, low.high, high.high)};
  }
  PARVEX_FAST_ROUTINE static __m256i Classify32(__m256i bytes, __m256i low, __m256i high) {
    const __m256i nibble = _mm256_set1_epi8(0x0f);
    const __m256i l = _mm256_and_si256(bytes, nibble);
    const __m256i h = _mm256_and_si256(_mm256_srli_epi16(bytes, 4), nibble);
    return _mm256_and_si256(_mm256_shuffle_epi8(low, l), _mm256_shuffle_epi8(high, h));
  }
};
#endif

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

// True when the fast build can run on this processor.
inline bool FastBlocksHere() {
#if PARVEX_FAST_BLOCKS
  static const bool here = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
                           __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt");
  return here;
#else
  return false;
#endif
}
