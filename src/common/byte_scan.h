// Scans for the bytes that end or change a printed text, over the short
// runs of a record's fields, where calling the C library for each field
// costs more than the scan itself. SSE2 compares sixteen bytes at a time
// where the compiler has it (every x86-64); elsewhere the scan goes byte by
// byte. Either way every byte scanned lies inside [p, p + n).
#pragma once

#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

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
  __m128i nul = _mm_setzero_si128();
  // Kept in a register through the loop: g++ would otherwise lay the zero
  // down again on every round, one instruction in fifteen.
  __asm__("" : "+x"(nul));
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

// The bytes of a counted field's slot of `Slot` bytes and its terminator
// byte (Slot + 1 in all) are written by copy_slot below and scanned by
// find_nul_or_lf_in_slot piece by piece, in the same pieces: the slot in
// pieces of 16 (with SSE2), 8, 4, 2 and 1 bytes, largest first, then the
// terminator byte alone. A read of a piece thus finds its bytes in one
// write of the same piece, which the processor hands on at once; a wide
// read across narrow writes just made would wait for them to reach the cache.
#if defined(__SSE2__)
inline constexpr std::size_t widest_piece = 16;
#else
inline constexpr std::size_t widest_piece = 8;
#endif

template <std::size_t Slot>
constexpr std::size_t slot_piece(std::size_t at) {
  if (at == Slot)
    return 1;
  const std::size_t left = Slot - at;
  for (std::size_t width = widest_piece;; width /= 2) {
    if (left >= width)
      return width;
  }
}

namespace scan_detail {

template <std::size_t Width>
using Word = std::conditional_t<
    Width == 8, std::uint64_t,
    std::conditional_t<Width == 4, std::uint32_t,
                       std::conditional_t<Width == 2, std::uint16_t, std::uint8_t>>>;

// Each byte of `Width` repeated.
template <typename Unsigned>
constexpr Unsigned repeated(unsigned char byte) {
  return static_cast<Unsigned>(static_cast<Unsigned>(~Unsigned{0}) / 0xFF * byte);
}

// The position of the first NUL or LF in the piece of `Width` bytes at p,
// or Width.
template <std::size_t Width>
inline std::size_t first_nul_or_lf(const char* p) {
#if defined(__SSE2__)
  if constexpr (Width == 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(
        _mm_cmpeq_epi8(v, _mm_setzero_si128()), _mm_cmpeq_epi8(v, _mm_set1_epi8('\n')))));
    return mask != 0 ? static_cast<std::size_t>(__builtin_ctz(mask)) : 16;
  } else
#endif
      if constexpr (Width >= 4) {
    // A byte b of a word is 0 when (b - 1) & ~b has its top bit set; the
    // lowest such byte is exact (borrows only reach the bytes above it).
    static_assert(std::endian::native == std::endian::little, "bytes are taken low first");
    using W = Word<Width>;
    W word;
    std::memcpy(&word, p, Width);
    const W ones = repeated<W>(0x01), tops = repeated<W>(0x80);
    const W lf_xor = static_cast<W>(word ^ repeated<W>('\n'));
    const W mask = static_cast<W>(
        ((static_cast<W>(word - ones) & ~word) | (static_cast<W>(lf_xor - ones) & ~lf_xor)) & tops);
    return mask != 0 ? static_cast<std::size_t>(std::countr_zero(mask)) / 8 : Width;
  } else {
    for (std::size_t i = 0; i < Width; ++i) {
      if (p[i] == '\0' || p[i] == '\n')
        return i;
    }
    return Width;
  }
}

#if defined(__SSE2__)
// Copies the piece of `Width` bytes at `src` (place `At` of the slot) to
// `dest`, each byte whose place is at or past the count in every byte of
// `count` written as NUL: a compare with the piece's own places, known when
// compiling, and no branch.
template <std::size_t Width, std::size_t At>
inline void copy_piece(char* dest, const unsigned char* src, __m128i count) {
  static_assert(At + Width <= 128, "places are compared as signed bytes");
  constexpr auto c = [](std::size_t i) { return static_cast<char>(At + i); };
  const __m128i places = _mm_setr_epi8(c(0), c(1), c(2), c(3), c(4), c(5), c(6), c(7), c(8), c(9),
                                       c(10), c(11), c(12), c(13), c(14), c(15));
  const __m128i keep = _mm_cmplt_epi8(places, count);
  if constexpr (Width == 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dest), _mm_and_si128(v, keep));
  } else if constexpr (Width == 8) {
    const __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(src));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(dest), _mm_and_si128(v, keep));
  } else {
    Word<Width> word;
    std::memcpy(&word, src, Width);
    const __m128i v = _mm_and_si128(_mm_cvtsi32_si128(static_cast<int>(word)), keep);
    word = static_cast<Word<Width>>(_mm_cvtsi128_si32(v));
    std::memcpy(dest, &word, Width);
  }
}
#else
// Copies the piece of `Width` bytes at `src` (place `At` of the slot) to
// `dest`, each byte whose place is `n` or more written as NUL.
template <std::size_t Width, std::size_t At>
inline void copy_piece(char* dest, const unsigned char* src, std::size_t n) {
  for (std::size_t i = 0; i < Width; ++i)
    dest[i] = At + i < n ? static_cast<char>(src[i]) : '\0';
}
#endif

} // namespace scan_detail

namespace scan_detail {

template <std::size_t Slot, std::size_t At, typename Count>
inline void copy_pieces(char* dest, const unsigned char* src, Count count) {
  if constexpr (At == Slot) {
    dest[Slot] = '\0';
  } else {
    constexpr std::size_t width = slot_piece<Slot>(At);
    copy_piece<width, At>(dest + At, src + At, count);
    copy_pieces<Slot, At + width>(dest, src, count);
  }
}

} // namespace scan_detail

// Copies the `Slot` bytes at `src` into `dest` (Slot + 1 bytes) with every
// byte from place `n` (at most Slot) on, the terminator included, a NUL: the
// pieces above, each written whole.
template <std::size_t Slot>
inline void copy_slot(char* dest, const unsigned char* src, std::size_t n) {
#if defined(__SSE2__)
  scan_detail::copy_pieces<Slot, 0>(dest, src, _mm_set1_epi8(static_cast<char>(n)));
#else
  scan_detail::copy_pieces<Slot, 0>(dest, src, n);
#endif
}

namespace scan_detail {

#if defined(__SSE2__)
// The NUL and LF bytes of the piece of `Width` bytes at p as the low
// `Width` bits of a mask.
template <std::size_t Width>
inline unsigned piece_hits(const char* p) {
  __m128i v;
  if constexpr (Width == 16) {
    v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  } else if constexpr (Width == 8) {
    v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
  } else {
    Word<Width> word;
    std::memcpy(&word, p, Width);
    v = _mm_cvtsi32_si128(static_cast<int>(word));
  }
  const auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(
      _mm_cmpeq_epi8(v, _mm_setzero_si128()), _mm_cmpeq_epi8(v, _mm_set1_epi8('\n')))));
  return mask & ((1u << Width) - 1);
}

// Gathers the hits of every piece from `At` on into the bits of `low`
// (places 0 to 63) and `high` (64 on): the slot's pieces and, when
// `WithTerminator`, the terminator byte after them.
template <std::size_t Slot, bool WithTerminator, std::size_t At = 0>
inline void gather_hits(const char* p, std::uint64_t& low, std::uint64_t& high) {
  if constexpr (At < Slot || (WithTerminator && At == Slot)) {
    constexpr std::size_t width = slot_piece<Slot>(At);
    const std::uint64_t hits = piece_hits<width>(p + At);
    if constexpr (At < 64)
      low |= hits << At; // a piece never straddles place 64: pieces lie at multiples of their width
    else
      high |= hits << (At - 64);
    gather_hits<Slot, WithTerminator, At + width>(p, low, high);
  }
}

// The piece of `Width` bytes at p, in the low bytes of a vector.
template <std::size_t Width>
inline __m128i load_piece(const char* p) {
  if constexpr (Width == 16) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  } else if constexpr (Width == 8) {
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
  } else {
    Word<Width> word;
    std::memcpy(&word, p, Width);
    return _mm_cvtsi32_si128(static_cast<int>(word));
  }
}

// Whether any of the first `count` (every byte of `count`) of the Slot
// bytes at p is a NUL or an LF: each piece's hits kept where its places lie
// below the count, all pieces folded into one vector, and one test. Lanes
// past a piece's width have place 127, which no count reaches.
template <std::size_t Slot, std::size_t At = 0>
inline __m128i hits_before(const char* p, __m128i count) {
  if constexpr (At == Slot) {
    return _mm_setzero_si128();
  } else {
    constexpr std::size_t width = slot_piece<Slot>(At);
    static_assert(At + width <= 127, "places are compared as signed bytes");
    constexpr auto place = [](std::size_t i) {
      return static_cast<char>(i < width ? At + i : 127);
    };
    const __m128i places = _mm_setr_epi8(place(0), place(1), place(2), place(3), place(4), place(5),
                                         place(6), place(7), place(8), place(9), place(10),
                                         place(11), place(12), place(13), place(14), place(15));
    const __m128i v = load_piece<width>(p + At);
    const __m128i hits = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_setzero_si128()),
                                      _mm_cmpeq_epi8(v, _mm_set1_epi8('\n')));
    return _mm_or_si128(_mm_and_si128(hits, _mm_cmplt_epi8(places, count)),
                        hits_before<Slot, At + width>(p, count));
  }
}
// The place of the first NUL of the slot's pieces from `At` on, or the end
// of the first piece that reaches place n (or Slot) when none holds one.
template <std::size_t Slot, std::size_t At = 0>
inline std::size_t nul_in_pieces(const char* p, std::size_t n) {
  if constexpr (At == Slot) {
    return Slot;
  } else {
    constexpr std::size_t width = slot_piece<Slot>(At);
    const auto nuls = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(load_piece<width>(p + At), _mm_setzero_si128())));
    if (const unsigned in_piece = nuls & ((1u << width) - 1); in_piece != 0)
      return At + static_cast<std::size_t>(__builtin_ctz(in_piece));
    if (At + width >= n)
      return At + width;
    return nul_in_pieces<Slot, At + width>(p, n);
  }
}
#endif

} // namespace scan_detail

// The position of the first NUL of the `n` bytes at `p` (n at most Slot),
// or n when there is none, where all `Slot` bytes at `p` may be read: the
// slot of a counted field, looked at in the pieces above (with SSE2, each
// piece in one compare) with no call to the C library, up to the piece
// that holds the n-th byte (a NUL past the n bytes is not theirs).
template <std::size_t Slot>
inline std::size_t find_nul_in_slot(const char* p, std::size_t n) {
#if defined(__SSE2__)
  const std::size_t nul = scan_detail::nul_in_pieces<Slot>(p, n);
#else
  std::size_t nul = 0;
  while (nul < n && p[nul] != '\0')
    ++nul;
#endif
  return nul < n ? nul : n;
}

// The position of the first NUL or LF of the Slot + 1 bytes at `p` (every
// one of them set), or Slot + 1 when there is none. With SSE2 every piece
// is compared and the hits gathered into one mask, so that the scan takes
// no branch on where the text ends; otherwise the pieces are read one after
// the other until one holds either byte.
template <std::size_t Slot, std::size_t At = 0>
inline std::size_t find_nul_or_lf_in_slot(const char* p) {
#if defined(__SSE2__)
  if constexpr (At == 0 && Slot < 128) {
    std::uint64_t low = 0, high = 0;
    scan_detail::gather_hits<Slot, true>(p, low, high);
    if (low != 0)
      return static_cast<std::size_t>(std::countr_zero(low));
    return high != 0 ? 64 + static_cast<std::size_t>(std::countr_zero(high)) : Slot + 1;
  } else
#endif
  {
    constexpr std::size_t width = slot_piece<Slot>(At);
    const std::size_t hit = scan_detail::first_nul_or_lf<width>(p + At);
    if constexpr (At == Slot) {
      return At + hit;
    } else {
      if (hit != width)
        return At + hit;
      return find_nul_or_lf_in_slot<Slot, At + width>(p);
    }
  }
}

// The position of the first NUL or LF among the first `n` (at most Slot)
// of the `Slot` bytes at `p`, or n when there is none: a counted field's
// text where it lies in its record. Only the slot is read, all of it, in
// the pieces above; the hits at or past n are dropped.
template <std::size_t Slot>
inline std::size_t find_nul_or_lf_in_count(const char* p, std::size_t n) {
  assert(n <= Slot);
#if defined(__SSE2__)
  if constexpr (Slot < 128) {
    // Nearly every field holds neither byte: one folded test says so, and
    // only a field that does is looked at place by place.
    const __m128i count = _mm_set1_epi8(static_cast<char>(n));
    if (_mm_movemask_epi8(scan_detail::hits_before<Slot>(p, count)) == 0)
      return n;
    std::uint64_t low = 0, high = 0;
    scan_detail::gather_hits<Slot, false>(p, low, high);
    low &= n >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1;
    high &= n <= 64 ? 0 : (std::uint64_t{1} << (n - 64)) - 1;
    if (low != 0)
      return static_cast<std::size_t>(std::countr_zero(low));
    return high != 0 ? 64 + static_cast<std::size_t>(std::countr_zero(high)) : n;
  } else
#endif
  {
    return find_nul_or_lf(p, n);
  }
}

} // namespace zudezuv
