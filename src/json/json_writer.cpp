/*
 * Turns bytes into lowercase hex with vector instructions, two digits per byte, high nibble first.
 * Each function handles whole blocks and passes the remainder to the next narrower one, ending in
 * the portable table lookup, so all give the same digits. The caller provides 2 * n bytes at d.
 */
#include "json/json_writer.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace zudezuv::json {

char* hex_into_sse2(char* d, const char* s, std::size_t n) {
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i low_nibbles = _mm_set1_epi8(0x0F);
  const __m128i nine = _mm_set1_epi8(9);
  const __m128i digit_zero = _mm_set1_epi8('0');
  // This is 39: nibble 11 becomes 11 + 48 + 39 = 98, 'b'.
  const __m128i to_letters = _mm_set1_epi8('a' - '0' - 10);
  const auto digits = [&](__m128i nibbles) {
    const __m128i letters = _mm_and_si128(_mm_cmpgt_epi8(nibbles, nine), to_letters);
    return _mm_add_epi8(_mm_add_epi8(nibbles, digit_zero), letters);
  };
  for (; i + 16 <= n; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    // The shift works on 16-bit units, so bits of the neighbouring byte slide in; the mask drops
    // them.
    const __m128i high = digits(_mm_and_si128(_mm_srli_epi16(v, 4), low_nibbles));
    const __m128i low = digits(_mm_and_si128(v, low_nibbles));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_unpacklo_epi8(high, low));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 16), _mm_unpackhi_epi8(high, low));
    d += 32;
  }
#endif
  return hex_into(d, s + i, n - i);
}

#if defined(__x86_64__) && defined(__GNUC__)
// The attribute enables AVX-512 for this function alone; call it only on a CPU with both
// extensions.
[[gnu::target("avx512f,avx512bw")]] char* hex_into_avx512(char* d, const char* s, std::size_t n) {
  // The sixteen digits in each 128-bit lane, where the shuffle looks.
  static constexpr char lanes[] =
      "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
  const __m512i digits = _mm512_loadu_si512(lanes);
  const __m512i low_nibbles = _mm512_set1_epi8(0x0F);
  // The unpacks interleave the high and low digits of each sixteen bytes in
  // two halves, one vector each; these put the halves back in order.
  const __m512i first = _mm512_setr_epi64(0, 1, 8, 9, 2, 3, 10, 11);
  // Indices 8 to 15 pick from `lasts`: here 4, 5 hold source bytes 32 to 39, and 12, 13 bytes 40
  // to 47.
  const __m512i second = _mm512_setr_epi64(4, 5, 12, 13, 6, 7, 14, 15);
  std::size_t i = 0;
  for (; i + 64 <= n; i += 64) {
    const __m512i v = _mm512_loadu_si512(s + i);
    const __m512i high =
        _mm512_shuffle_epi8(digits, _mm512_and_si512(_mm512_srli_epi16(v, 4), low_nibbles));
    const __m512i low = _mm512_shuffle_epi8(digits, _mm512_and_si512(v, low_nibbles));
    const __m512i firsts = _mm512_unpacklo_epi8(high, low);
    const __m512i lasts = _mm512_unpackhi_epi8(high, low);
    _mm512_storeu_si512(d, _mm512_permutex2var_epi64(firsts, first, lasts));
    _mm512_storeu_si512(d + 64, _mm512_permutex2var_epi64(firsts, second, lasts));
    d += 128;
  }
  // With n = 150, 128 bytes are done here, 16 by SSE2 and 6 by table.
  return hex_into_sse2(d, s + i, n - i);
}
#else
char* hex_into_avx512(char* d, const char* s, std::size_t n) {
  return hex_into_sse2(d, s, n);
}
#endif

} // namespace zudezuv::json
