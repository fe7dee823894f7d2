// Scans for the bytes that end or change a printed text, over the short
// runs of a record's fields, where calling the C library for each field
// costs more than the scan itself. SSE2 compares sixteen bytes at a time
// where the compiler has it (every x86-64); elsewhere the scan goes byte by
// byte. Either way every byte scanned lies inside [p, p + n).
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zudezuv {

// The position of the first NUL or LF byte of the `n` bytes at `p`, or n
// when there is none.
inline std::size_t find_nul_or_lf(const char* p, std::size_t n) {
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i nul = _mm_setzero_si128();
  const __m128i lf = _mm_set1_epi8('\n');
  auto hits = [&](std::size_t at) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
    return static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, nul), _mm_cmpeq_epi8(v, lf))));
  };
  for (; i + 16 <= n; i += 16) {
    if (unsigned mask = hits(i); mask != 0)
      return i + static_cast<std::size_t>(__builtin_ctz(mask));
  }
  if (i < n && n >= 16) {
    // The last bytes, as the sixteen that end at p + n; those before i are
    // already known to hold neither byte.
    if (unsigned mask = hits(n - 16) >> (16 - (n - i)); mask != 0)
      return i + static_cast<std::size_t>(__builtin_ctz(mask));
    return n;
  }
#endif
  for (; i < n; ++i) {
    if (p[i] == '\0' || p[i] == '\n')
      return i;
  }
  return n;
}

// The position of the first LF of the `n` bytes at `p` that does not follow
// a CR (`after_cr` tells whether the byte before p is one), or of the first
// NUL too when `StopAtNul`; n when there is none. Below, for CR LF text.
template <bool StopAtNul>
inline std::size_t find_lone_lf_from(const char* p, std::size_t n, bool after_cr) {
  if (n == 0)
    return 0;
  if ((StopAtNul && p[0] == '\0') || (p[0] == '\n' && !after_cr))
    return 0;
  std::size_t i = 1; // from here each byte's predecessor lies inside the run
#if defined(__SSE2__)
  const __m128i nul = _mm_setzero_si128();
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i cr = _mm_set1_epi8('\r');
  for (; i + 16 <= n; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i - 1));
    __m128i stops = _mm_andnot_si128(_mm_cmpeq_epi8(before, cr), _mm_cmpeq_epi8(v, lf));
    if constexpr (StopAtNul)
      stops = _mm_or_si128(stops, _mm_cmpeq_epi8(v, nul));
    if (const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(stops)); mask != 0)
      return i + static_cast<std::size_t>(__builtin_ctz(mask));
  }
#endif
  for (; i < n; ++i) {
    if ((StopAtNul && p[i] == '\0') || (p[i] == '\n' && p[i - 1] != '\r'))
      return i;
  }
  return n;
}

// The position of the first byte of the `n` bytes at `p` that is a NUL, or
// an LF that does not follow a CR (the byte before p counts as no CR), or n
// when there is none: where CR LF text stops being a plain run of lines.
inline std::size_t find_nul_or_lone_lf(const char* p, std::size_t n) {
  return find_lone_lf_from<true>(p, n, false);
}

// The position of the first LF of the `n` bytes at `p` that does not follow
// a CR, `after_cr` telling whether the byte before p is one; n when there is
// none.
inline std::size_t find_lone_lf(const char* p, std::size_t n, bool after_cr) {
  return find_lone_lf_from<false>(p, n, after_cr);
}

// The position of the first NUL or LF byte of the `Size` bytes at `p` (all
// of them readable), or Size when there is none. With the size known when
// compiling, the scan is a fixed run of wide compares: sixteen bytes at a
// time (the last sixteen overlapping the ones before), or eight at a time
// for sizes of 8 to 15, which holds the short fields of the records.
template <std::size_t Size>
inline std::size_t find_nul_or_lf_in(const char* p) {
  static_assert(Size > 0);
#if defined(__SSE2__)
  if constexpr (Size >= 16) {
    const __m128i nul = _mm_setzero_si128();
    const __m128i lf = _mm_set1_epi8('\n');
    auto hits = [&](std::size_t at) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
      return static_cast<unsigned>(
          _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, nul), _mm_cmpeq_epi8(v, lf))));
    };
    std::size_t i = 0;
    for (; i + 16 <= Size; i += 16) {
      if (unsigned mask = hits(i); mask != 0)
        return i + static_cast<std::size_t>(__builtin_ctz(mask));
    }
    if constexpr (Size % 16 != 0) {
      if (unsigned mask = hits(Size - 16) >> (16 - Size % 16); mask != 0)
        return i + static_cast<std::size_t>(__builtin_ctz(mask));
    }
    return Size;
  }
#endif
  if constexpr (Size >= 8 && Size < 16) {
    // A byte b of a word is 0 when (b - 1) & ~b has its top bit set; the
    // lowest such byte is exact (borrows only reach the bytes above it).
    constexpr std::uint64_t ones = 0x0101010101010101u;
    constexpr std::uint64_t tops = 0x8080808080808080u;
    auto hits = [&](std::size_t at) {
      std::uint64_t word;
      std::memcpy(&word, p + at, 8);
      const std::uint64_t lf_xor = word ^ (ones * '\n');
      return (((word - ones) & ~word) | ((lf_xor - ones) & ~lf_xor)) & tops;
    };
    static_assert(std::endian::native == std::endian::little, "bytes are taken low first");
    if (std::uint64_t mask = hits(0); mask != 0)
      return static_cast<std::size_t>(__builtin_ctzll(mask)) / 8;
    if constexpr (Size > 8) {
      if (std::uint64_t mask = hits(Size - 8) >> (8 * (16 - Size)); mask != 0)
        return 8 + static_cast<std::size_t>(__builtin_ctzll(mask)) / 8;
    }
    return Size;
  } else {
    return find_nul_or_lf(p, Size);
  }
}

} // namespace zudezuv
