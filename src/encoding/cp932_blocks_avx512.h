// The block converter's way of taking a block of 64 bytes with AVX-512
// (F, BW, VBMI, VBMI2), for the processors that have it (see
// runs(VectorPath) and encoding/cp932_blocks.h): no step for each stop, and
// no branch but those that choose the kind of block.
//
// Where each character of the block begins is found for the whole block
// with bit arithmetic (leads_of), the table indexes of the block's stops (a
// lead byte's pair, a single byte alone, in row 0) are packed together, and
// their entries fetched by one gather for each sixteen stops. Each byte of
// the block is then given a lane: a plain byte's lane holds the byte, a
// stop's its entry's UTF-8, a pair's second byte and the CR of a CR LF
// nothing, and the bytes that each lane keeps are packed together by byte
// compressions and stored at once. The lanes are of two bytes when no stop
// gives more than two bytes of UTF-8 for each byte it takes (a pair's three
// bytes spread over its two lanes), else of four. A block in which a lead
// byte's pair turns out to be no character (or its row not asked yet), or a
// single byte has a form of the policy's own, is taken by the portable way
// instead (encoding/cp932_portable.h), which asks the row, and the next
// block comes back here. The last block of a text, shorter than 64 bytes,
// is loaded with a mask, which reads no byte past the text.
#pragma once

#include "encoding/cp932_portable.h"
#include "encoding/text_decoding.h"

#include <cstddef>
#include <cstdint>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define ZUDEZUV_BLOCKS_AVX512 1
// The functions that use AVX-512 are compiled for it one by one, the rest
// of the program staying for any x86-64 processor; they are called only
// when runs(VectorPath::avx512).
#define ZUDEZUV_WITH_AVX512                                                                        \
  gnu::target("avx512f,avx512bw,avx512vbmi,avx512vbmi2,avx2,bmi,bmi2,popcnt")
#endif

#if defined(ZUDEZUV_BLOCKS_AVX512)
namespace zudezuv::cp932_blocks::avx512 {

// Of the bytes that could be lead bytes (`could`), the ones that are,
// when the first byte begins a character: in each run of such bytes the
// first, third, fifth... (the others are second bytes). Runs that begin at
// an even place and runs that begin at an odd place are taken apart: the
// carry of adding a run's first bit runs through the whole run.
inline std::uint64_t leads_of(std::uint64_t could) {
  constexpr std::uint64_t even = 0x5555555555555555;
  const std::uint64_t firsts = could & ~(could << 1);
  const std::uint64_t even_runs = could & ~(could + (firsts & even));
  const std::uint64_t odd_runs = could & ~even_runs;
  return (even_runs & even) | (odd_runs & ~even);
}

// The lead bytes' ranges (Cp932Table::lead_vectors), their bytes in every
// lane; and the lead bytes of the hiragana and of the katakana, or 0 (never
// a lead byte where the ranges are used) when the table's kana are not in
// order.
struct Ranges {
  __m512i first[2];
  __m512i width[2];
  __m512i hiragana;
  __m512i katakana;
};

[[ZUDEZUV_WITH_AVX512]] inline Ranges ranges_of(const Cp932Table& table) {
  Ranges ranges;
  for (int r = 0; r < 2; ++r) {
    ranges.first[r] = _mm512_set1_epi8(static_cast<char>(table.lead_vectors[r][0]));
    ranges.width[r] = _mm512_set1_epi8(static_cast<char>(table.lead_vectors[2 + r][0]));
  }
  ranges.hiragana = _mm512_set1_epi8(static_cast<char>(table.kana_in_order ? 0x82 : 0));
  ranges.katakana = _mm512_set1_epi8(static_cast<char>(table.kana_in_order ? 0x83 : 0));
  return ranges;
}

// The place of each byte of a vector, 0 to 63.
[[ZUDEZUV_WITH_AVX512]] inline __m512i places_of_bytes() {
  return _mm512_set_epi8(63, 62, 61, 60, 59, 58, 57, 56, 55, 54, 53, 52, 51, 50, 49, 48, 47, 46, 45,
                         44, 43, 42, 41, 40, 39, 38, 37, 36, 35, 34, 33, 32, 31, 30, 29, 28, 27, 26,
                         25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6,
                         5, 4, 3, 2, 1, 0);
}

// The block's kana (Cp932Table::kana_in_order) among the pairs `leads`,
// whose UTF-8 is worked out instead of looked up: their lead bytes' bits,
// and their lanes of two bytes as put_pair_half puts them, as two vectors
// of one byte a place, `low` and `high` (the lanes' first and second
// bytes; the other places' bytes `v` and 0).
struct Kana {
  std::uint64_t leads;
  __m512i low;
  __m512i high;
};

[[ZUDEZUV_WITH_AVX512]] inline Kana kana_of(const Ranges& ranges, __m512i v, __m512i next,
                                            std::uint64_t leads) {
  const __mmask64 hiragana = _mm512_mask_cmpeq_epi8_mask(leads, v, ranges.hiragana) &
                             _mm512_cmple_epu8_mask(_mm512_sub_epi8(next, _mm512_set1_epi8(-0x61)),
                                                    _mm512_set1_epi8(0xF1 - 0x9F));
  const __mmask64 katakana = _mm512_mask_cmpeq_epi8_mask(leads, v, ranges.katakana) &
                             _mm512_cmple_epu8_mask(_mm512_sub_epi8(next, _mm512_set1_epi8(0x40)),
                                                    _mm512_set1_epi8(0x96 - 0x40)) &
                             _mm512_cmpneq_epi8_mask(next, _mm512_set1_epi8(0x7F));
  const std::uint64_t kana = hiragana | katakana;
  // At each lead byte, the code point of its pair less 0x3000 (0x41 to
  // 0xF6, one byte): U+3041 on from 0x9F in the hiragana's row (second
  // bytes all over 0x7F), U+30A1 on from 0x40 in the katakana's, less one
  // over 0x7F, which is no character.
  __m512i code = _mm512_add_epi8(
      next, _mm512_mask_blend_epi8(hiragana, _mm512_set1_epi8(0x61), _mm512_set1_epi8(-0x5E)));
  code =
      _mm512_mask_sub_epi8(code, katakana & _mm512_movepi8_mask(next), code, _mm512_set1_epi8(1));
  // UTF-8 E3 (0x80 | code >> 6) (0x80 | code & 0x3F): the first two at the
  // lead byte, the third at the second byte (moved there one place on)
  // with the entry's length, 3.
  const __m512i third = _mm512_ternarylogic_epi32(
      _mm512_maskz_permutexvar_epi8(~std::uint64_t{0},
                                    _mm512_sub_epi8(places_of_bytes(), _mm512_set1_epi8(1)), code),
      _mm512_set1_epi8(0x3F), _mm512_set1_epi8(-0x80), 0xEA); // (a & b) | c
  const __m512i low = _mm512_mask_mov_epi8(
      _mm512_mask_mov_epi8(v, kana, _mm512_set1_epi8(static_cast<char>(0xE3))), kana << 1, third);
  const __m512i high = _mm512_mask_mov_epi8(
      _mm512_maskz_mov_epi8(kana << 1, _mm512_set1_epi8(3)), kana,
      _mm512_ternarylogic_epi32(_mm512_srli_epi16(code, 6), _mm512_set1_epi8(0x03),
                                _mm512_set1_epi8(-0x80), 0xEA));
  return {kana, low, high};
}

// The 64 bytes of `v` that could be lead bytes.
[[ZUDEZUV_WITH_AVX512]] inline std::uint64_t could_lead(const Ranges& ranges, __m512i v) {
  return _mm512_cmple_epu8_mask(_mm512_sub_epi8(v, ranges.first[0]), ranges.width[0]) |
         _mm512_cmple_epu8_mask(_mm512_sub_epi8(v, ranges.first[1]), ranges.width[1]);
}

// The places of lanes 16 * C to 16 * C + 15, one a lane.
template <int C>
[[ZUDEZUV_WITH_AVX512]] inline __m512i places_of() {
  return _mm512_add_epi32(_mm512_set_epi32(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0),
                          _mm512_set1_epi32(16 * C));
}

// Of each lane from 16 * C on, its byte of `v` (the lane's low byte, the
// others 0).
template <int C>
[[ZUDEZUV_WITH_AVX512]] inline __m512i bytes_of(__m512i v) {
  return _mm512_maskz_permutexvar_epi8(0x1111111111111111, places_of<C>(), v);
}

// The places of words 32 * H to 32 * H + 31, one a word.
template <int H>
[[ZUDEZUV_WITH_AVX512]] inline __m512i word_places_of() {
  return _mm512_add_epi16(_mm512_set_epi16(31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18,
                                           17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2,
                                           1, 0),
                          _mm512_set1_epi16(32 * H));
}

// The stops' indexes in `pairs` of the lanes from 32 * H on, as 16-bit
// words packed together in the stops' order: a lead byte's, its byte
// above the next (`next`: `v` one place on), a single byte's, its byte.
template <int H>
[[ZUDEZUV_WITH_AVX512]] inline __m512i indexes_of(__m512i v, __m512i next, std::uint64_t leads,
                                                  std::uint64_t looks) {
  // Word i: byte 32 * H + i of `v` in its low byte; or that byte in its
  // high byte and the same one of `next` (the permute's bytes 64 on) in
  // its low byte.
  const __m512i words = word_places_of<H>();
  const __m512i single = _mm512_maskz_permutexvar_epi8(0x5555555555555555, words, v);
  const __m512i pair = _mm512_permutex2var_epi8(
      v, _mm512_add_epi16(_mm512_mullo_epi16(words, _mm512_set1_epi16(257)), _mm512_set1_epi16(64)),
      next);
  const auto half = [](std::uint64_t bits) { return static_cast<__mmask32>(bits >> (32 * H)); };
  return _mm512_maskz_compress_epi16(half(looks), _mm512_mask_mov_epi16(single, half(leads), pair));
}

// Writes the first `length` bytes of each of the sixteen lanes at `o`, and
// of the lanes `plain` their low byte (64 bytes are written), and returns
// the end of what it kept.
[[ZUDEZUV_WITH_AVX512]] inline char* put_lanes(char* o, __m512i lanes, __mmask16 plain) {
  // Each lane's length in each of its bytes, against each byte's place in
  // its lane.
  const __m512i length_bytes =
      _mm512_set_epi32(0x0F0F0F0F, 0x0B0B0B0B, 0x07070707, 0x03030303, 0x0F0F0F0F, 0x0B0B0B0B,
                       0x07070707, 0x03030303, 0x0F0F0F0F, 0x0B0B0B0B, 0x07070707, 0x03030303,
                       0x0F0F0F0F, 0x0B0B0B0B, 0x07070707, 0x03030303);
  const __m512i places = _mm512_set1_epi32(0x03020100);
  const __m512i lengths = _mm512_shuffle_epi8(
      _mm512_and_si512(lanes, _mm512_set1_epi32(std::int32_t{Cp932Table::length_bits} << 24)),
      length_bytes);
  const __mmask64 keep =
      _mm512_cmpgt_epu8_mask(lengths, places) | _pdep_u64(plain, 0x1111111111111111);
  _mm512_storeu_si512(o, _mm512_maskz_compress_epi8(keep, lanes));
  return o + _mm_popcnt_u64(keep);
}

// The lanes from 16 * C on, the stops' entries taken in turn from
// `entries` (those of the stops, in their order, the first `before` of
// which are of stops before these lanes'; up to 32 of them, in two
// vectors), written at `o` as put_lanes does.
template <int C>
[[ZUDEZUV_WITH_AVX512]] inline char* put_lanes_of(char* o, __m512i v, const __m512i entries[2],
                                                  std::uint64_t looks, std::uint64_t plain) {
  const auto lane_bits = [](std::uint64_t bits) {
    return static_cast<__mmask16>(bits >> (16 * C));
  };
  const auto before =
      static_cast<int>(_mm_popcnt_u64(looks & ((std::uint64_t{1} << (16 * C)) - 1)));
  const __m512i these = _mm512_permutex2var_epi32(
      entries[0], _mm512_add_epi32(places_of<0>(), _mm512_set1_epi32(before)), entries[1]);
  return put_lanes(o, _mm512_mask_expand_epi32(bytes_of<C>(v), lane_bits(looks), these),
                   lane_bits(plain));
}

// A block whose stops each give at most two bytes of UTF-8 for each byte
// they take (pairs, and the escapes of the JSON strings) takes its bytes in
// lanes of two: a plain byte's lane holds it (kept: its low byte), a lead
// byte's lane the first two bytes of its pair's UTF-8 (both kept), the
// second byte's the third and the entry's flags (the third kept when the
// length is 3), a single byte's its UTF-8 (its length kept). So 32 lanes
// to a vector, and two vectors packed for the 64 bytes. Writes the lanes
// from 32 * H on at `o` (64 bytes are written) and returns the end of what
// it kept: `words` the words of the stops' entries in turn (two of a
// pair's, the first of a single byte's), `leads` the pairs' lead bytes,
// `singles` the single bytes looked up, `doubles` those of them that give
// two bytes, `plain` the plain bytes. Without `LookedUp`, every stop is
// one of `kana` and `words` is not read.
template <int H, bool LookedUp>
[[ZUDEZUV_WITH_AVX512]] inline char*
put_pair_half(char* o, const Kana& kana, const __m512i words[2], std::uint64_t leads,
              std::uint64_t singles, std::uint64_t doubles, std::uint64_t plain) {
  const auto half = [](std::uint64_t bits) { return static_cast<std::uint32_t>(bits >> (32 * H)); };
  // Byte 2i of the lanes is byte 32 * H + i of `kana.low`, byte 2i + 1
  // that of `kana.high` (the permute's bytes 64 on).
  const __m512i pairs_of_places = _mm512_add_epi16(
      _mm512_mullo_epi16(word_places_of<H>(), _mm512_set1_epi16(257)), _mm512_set1_epi16(0x4000));
  __m512i lanes = _mm512_permutex2var_epi8(kana.low, pairs_of_places, kana.high);
  std::uint32_t threes = half(leads << 1); // every kana gives three bytes
  if constexpr (LookedUp) {
    // The lanes whose words come from `words`: of the pairs looked up.
    const std::uint64_t looked_up = leads & ~kana.leads;
    const std::uint64_t filled = looked_up | looked_up << 1 | singles;
    __m512i stream = words[0];
    if constexpr (H == 1) {
      // The words from the first that the lanes before these did not take.
      const auto before = static_cast<short>(_mm_popcnt_u32(static_cast<std::uint32_t>(filled)));
      stream = _mm512_permutex2var_epi16(
          words[0], _mm512_add_epi16(word_places_of<0>(), _mm512_set1_epi16(before)), words[1]);
    }
    lanes = _mm512_mask_expand_epi16(lanes, _cvtu32_mask32(half(filled)), stream);
    threes &= _mm512_test_epi16_mask(lanes, _mm512_set1_epi16(0x0100));
  }
  const std::uint64_t keep =
      _pdep_u64(half(plain) | half(leads) | half(singles) | threes, 0x5555555555555555) |
      _pdep_u64(half(leads) | half(doubles), 0xAAAAAAAAAAAAAAAA);
  _mm512_storeu_si512(o, _mm512_maskz_compress_epi8(keep, lanes));
  return o + _mm_popcnt_u64(keep);
}

// Of the entries `entries` (of stops in turn, up to 32), the ones whose
// length has `bit` set, one bit an entry.
[[ZUDEZUV_WITH_AVX512]] inline std::uint32_t length_bit_of(const __m512i entries[2],
                                                           std::int32_t bit) {
  const __m512i mask = _mm512_set1_epi32(bit << 24);
  return _mm512_test_epi32_mask(entries[0], mask) |
         std::uint32_t{_mm512_test_epi32_mask(entries[1], mask)} << 16;
}

// The first `low_count` words of `low` followed by the words of `high`:
// the first 32 of them, and in `rest` the next 32.
[[ZUDEZUV_WITH_AVX512]] inline __m512i joined(__m512i low, __m512i high, int low_count,
                                              __m512i* rest = nullptr) {
  const __m512i places = word_places_of<0>();
  const __m512i from_high = _mm512_set1_epi16(static_cast<short>(32 - low_count));
  if (rest != nullptr)
    *rest = _mm512_maskz_permutexvar_epi16(0xFFFFFFFF, _mm512_add_epi16(places, from_high), high);
  // Word j: low's j while j < low_count, then high's (the permute's words
  // 32 on).
  return _mm512_permutex2var_epi16(
      low,
      _mm512_mask_add_epi16(
          places, _cvtu32_mask32(static_cast<std::uint32_t>(~std::uint64_t{0} << low_count)),
          places, from_high),
      high);
}

// The words of `entries` (of stops in turn, up to 32) but the second of
// each entry of `firsts_only` (one bit an entry), packed together.
[[ZUDEZUV_WITH_AVX512]] inline void words_of(const __m512i entries[2], std::uint32_t firsts_only,
                                             __m512i words[2]) {
  const std::uint64_t kept = 0x5555555555555555 | _pdep_u64(~firsts_only, 0xAAAAAAAAAAAAAAAA);
  words[0] = joined(_mm512_maskz_compress_epi16(static_cast<__mmask32>(kept), entries[0]),
                    _mm512_maskz_compress_epi16(static_cast<__mmask32>(kept >> 32), entries[1]),
                    static_cast<int>(_mm_popcnt_u32(static_cast<std::uint32_t>(kept))), &words[1]);
}

// The same for a block of more than 32 stops: each lane's entry looked up
// where it lies, by one gather for each sixteen lanes.
template <int C>
[[ZUDEZUV_WITH_AVX512]] inline __m512i lanes_of(const Cp932Table::Entry* pairs, __m512i v,
                                                __m512i next, std::uint64_t leads,
                                                std::uint64_t looks) {
  const auto lane_bits = [](std::uint64_t bits) {
    return static_cast<__mmask16>(bits >> (16 * C));
  };
  const __m512i byte = bytes_of<C>(v);
  const __m512i pair_index = _mm512_maskz_permutex2var_epi8(
      0x3333333333333333, v,
      _mm512_add_epi32(_mm512_mullo_epi32(places_of<C>(), _mm512_set1_epi32(257)),
                       _mm512_set1_epi32(64)),
      next);
  const __m512i index = _mm512_mask_mov_epi32(byte, lane_bits(leads), pair_index);
  return _mm512_mask_i32gather_epi32(byte, lane_bits(looks), index, pairs, 4);
}

// The OR of the sixteen lanes of `v`. (The masked forms: those that leave
// lanes undefined have g++ 12 warn of their headers.)
[[ZUDEZUV_WITH_AVX512]] inline std::uint32_t or_of_lanes(__m512i v) {
  const __m512i halves = _mm512_or_si512(v, _mm512_maskz_shuffle_i64x2(0xFF, v, v, 0xEE));
  const __m256i quarters = _mm512_maskz_extracti64x4_epi64(0xF, halves, 0);
  __m128i x = _mm_or_si128(_mm256_castsi256_si128(quarters), _mm256_extracti128_si256(quarters, 1));
  x = _mm_or_si128(x, _mm_shuffle_epi32(x, 0x4E));
  x = _mm_or_si128(x, _mm_shuffle_epi32(x, 0xB1));
  return static_cast<std::uint32_t>(_mm_cvtsi128_si32(x));
}

// The first `limit` bytes (at most 64) of the block at `p` the portable
// way, from the byte that begins its first character: how many it took.
template <typename Stops>
[[gnu::noinline]] std::size_t slow_block(Cp932Table& table, const unsigned char* p,
                                         std::size_t limit, std::uint64_t& carry, char*& o,
                                         std::uint32_t& seen) {
  const std::size_t from = carry;
  carry = 0;
  if constexpr (Stops::crlf_pairs) {
    // Not the last bytes (see convert_blocks): a CR or lead byte that ends
    // the block begins the next.
    return from + cp932_portable::convert_crlf(table, p + from, limit - from, false, o);
  } else {
    return static_cast<std::size_t>(
        cp932_portable::convert_text<Stops>(table, p + from, p + limit, o, seen) - p);
  }
}

// Converts the block of 64 bytes at `p`, at least 65 of which may be read,
// to `o`, which is moved past what it keeps (up to 64 bytes more are
// written past it). `carry` is 1 when the block's first byte is the second
// of a pair that the block before took, else 0; it is set for the next
// block. The entries' flags are ORed into `seen_lanes` (track_flags; the
// portable way's into `seen`). Returns how many bytes it took: 64; 63 when
// the block took its bytes in lanes of two and its last byte is a lead
// byte, which the next block begins with; or what the portable way took
// when the block went that way (see slow_block). `carry` is 0 after the
// last two.
//
// `Bounded`: the block is the last `limit` bytes (1 to 64) of a text, and
// none past them is read; a lead byte that is the last of them is left,
// and the return is then `limit` - 1.
template <typename Stops, bool Bounded = false>
[[ZUDEZUV_WITH_AVX512]] inline std::size_t
convert_block(Cp932Table& table, const Cp932Table::Entry* pairs, const Ranges& ranges,
              const unsigned char* p, std::uint64_t& carry, char*& o, std::uint32_t& seen,
              __m512i& seen_lanes, std::size_t limit = 64) {
  static_assert(!(Bounded && Stops::crlf_pairs), "a CR that ends a text would have to wait");
  __m512i v, next;
  std::uint64_t text = ~std::uint64_t{0}; // the text's bytes of the block
  if constexpr (Bounded) {
    text = _bzhi_u64(text, static_cast<unsigned>(limit));
    v = _mm512_maskz_loadu_epi8(text, p);
    next = _mm512_maskz_loadu_epi8(text >> 1, p + 1);
  } else {
    v = _mm512_loadu_si512(p);
    next = _mm512_loadu_si512(p + 1);
  }
  std::uint64_t stops = _mm512_movepi8_mask(v);
  if constexpr (Stops::escapes)
    stops |= Stops::escape_bits(v) & text;
  std::uint64_t drops = 0; // the CR of each CR LF: the LF after it is its line end
  if constexpr (Stops::crlf_pairs)
    drops = _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8('\r')) &
            _mm512_cmpeq_epi8_mask(next, _mm512_set1_epi8('\n'));
  if ((stops | drops | carry) == 0) {
    _mm512_storeu_si512(o, v);
    o += limit;
    return limit;
  }
  if ((stops | carry) == 0) {
    // Plain bytes and CR LFs only (a fourth of a listing's blocks where its
    // texts are mostly ASCII): the block less the CR of each CR LF.
    _mm512_storeu_si512(o, _mm512_maskz_compress_epi8(~drops, v));
    o += 64 - _mm_popcnt_u64(drops);
    return 64;
  }
  std::uint64_t leads = leads_of(could_lead(ranges, v) & ~carry & text);
  // The lead byte that ends a text is left, untaken.
  std::size_t cut = 0;
  if constexpr (Bounded) {
    cut = leads >> (limit - 1) & 1;
    leads &= ~(std::uint64_t{cut} << (limit - 1));
    text &= ~(std::uint64_t{cut} << (limit - 1));
  }
  const std::uint64_t seconds = leads << 1 | carry;
  const std::uint64_t looks = (stops | leads) & ~seconds & text;
  const std::uint64_t plain = ~(seconds | drops | looks) & text;
  const std::uint64_t singles = looks & ~leads;
  // A block of pairs alone takes its bytes in lanes of two, and its kana's
  // UTF-8 is worked out there instead of looked up.
  Kana kana{0, v, _mm512_setzero_si512()};
  if (singles == 0)
    kana = kana_of(ranges, v, next, leads);
  const std::uint64_t gathered = looks & ~kana.leads;
  const auto looked = static_cast<unsigned>(_mm_popcnt_u64(gathered));
  const __m512i odd = _mm512_set1_epi32(
      static_cast<std::int32_t>(std::uint32_t{Cp932Table::one_byte | Stops::slow_flags} << 24));
  if (looked <= 32) [[likely]] {
    const __m512i zero = _mm512_setzero_si512();
    __m512i entries[2] = {zero, zero};
    if (gathered != 0) {
      // The stops' entries, gathered from their indexes packed together:
      // one gather for each sixteen stops (a gather costs as much whatever
      // the number of its lanes in use).
      const __m512i low = indexes_of<0>(v, next, leads, gathered);
      const __m512i high = indexes_of<1>(v, next, leads, gathered);
      const auto low_count = static_cast<int>(_mm_popcnt_u32(static_cast<std::uint32_t>(gathered)));
      const __m512i indexes = joined(low, high, low_count);
      const __m512i dword_words =
          _mm512_set_epi16(0, 15, 0, 14, 0, 13, 0, 12, 0, 11, 0, 10, 0, 9, 0, 8, 0, 7, 0, 6, 0, 5,
                           0, 4, 0, 3, 0, 2, 0, 1, 0, 0);
      entries[0] = _mm512_mask_i32gather_epi32(
          zero, _cvtu32_mask16(_bzhi_u32(0xFFFF, looked)),
          _mm512_maskz_permutexvar_epi16(0x55555555, dword_words, indexes), pairs, 4);
      if (looked > 16)
        entries[1] = _mm512_mask_i32gather_epi32(
            zero, _cvtu32_mask16(_bzhi_u32(0xFFFF, looked - 16)),
            _mm512_maskz_permutexvar_epi16(
                0x55555555, _mm512_add_epi16(dword_words, _mm512_set1_epi32(16)), indexes),
            pairs, 4);
      const __m512i all = _mm512_or_si512(entries[0], entries[1]);
      if (_mm512_test_epi32_mask(all, odd) != 0) [[unlikely]]
        return slow_block<Stops>(table, p, limit, carry, o, seen);
      if constexpr (Stops::track_flags)
        seen_lanes = _mm512_or_si512(seen_lanes, all);
    }
    // Lanes of two bytes when no single byte gives more than two.
    bool two_bytes = singles == 0;
    std::uint64_t doubles = 0;
    __m512i words[2] = {entries[0], entries[1]};
    if constexpr (Stops::escapes) {
      if (!two_bytes) {
        const auto single_stops = static_cast<std::uint32_t>(_pext_u64(singles, looks));
        const std::uint32_t twos = length_bit_of(entries, 2);
        if ((length_bit_of(entries, 1) & twos & single_stops) == 0) {
          two_bytes = true;
          doubles = _pdep_u64(twos & single_stops, looks);
          words_of(entries, single_stops, words);
        }
      }
    }
    if (two_bytes) {
      // A pair that ends past the block is left for the next, which begins
      // at its lead byte.
      const std::uint64_t last = leads >> 63;
      const std::uint64_t taken = leads & ~(last << 63);
      if (gathered == 0) {
        o = put_pair_half<0, false>(o, kana, words, taken, singles, doubles, plain);
        o = put_pair_half<1, false>(o, kana, words, taken, singles, doubles, plain);
      } else {
        o = put_pair_half<0, true>(o, kana, words, taken, singles, doubles, plain);
        o = put_pair_half<1, true>(o, kana, words, taken, singles, doubles, plain);
      }
      carry = 0;
      return Bounded ? limit - cut : 64 - last;
    }
    o = put_lanes_of<0>(o, v, entries, looks, plain);
    o = put_lanes_of<1>(o, v, entries, looks, plain);
    o = put_lanes_of<2>(o, v, entries, looks, plain);
    o = put_lanes_of<3>(o, v, entries, looks, plain);
  } else {
    const __m512i lanes[4] = {
        lanes_of<0>(pairs, v, next, leads, looks), lanes_of<1>(pairs, v, next, leads, looks),
        lanes_of<2>(pairs, v, next, leads, looks), lanes_of<3>(pairs, v, next, leads, looks)};
    const __m512i all =
        _mm512_or_si512(_mm512_or_si512(lanes[0], lanes[1]), _mm512_or_si512(lanes[2], lanes[3]));
    if (_mm512_test_epi32_mask(all, odd) != 0) [[unlikely]]
      return slow_block<Stops>(table, p, limit, carry, o, seen);
    if constexpr (Stops::track_flags)
      seen_lanes = _mm512_or_si512(seen_lanes, all);
    for (int c = 0; c < 4; ++c)
      o = put_lanes(o, lanes[c], static_cast<__mmask16>(plain >> (16 * c)));
  }
  if constexpr (Bounded) {
    carry = 0;
    return limit - cut;
  }
  carry = leads >> 63;
  return 64;
}

// The listings' UTF-8 form: converts blocks of 64 bytes from `p` on, while
// a whole block is left before `end` and the byte after it may be read
// (before `readable`), to `to`, which is moved past what was written, and
// returns where it stopped: before `end`, or one byte past it when its last
// byte began a pair.
[[ZUDEZUV_WITH_AVX512, gnu::noinline]] inline const unsigned char*
convert_blocks(Cp932Table& table, const unsigned char* p, const unsigned char* end,
               const unsigned char* readable, char*& to) {
  char* o = to;
  std::uint32_t seen = 0;
  const Ranges ranges = ranges_of(table);
  const Cp932Table::Entry* const pairs = table.pairs.get();
  std::uint64_t carry = 0;
  __m512i seen_lanes = _mm512_setzero_si512();
  while (end - p >= 64 && readable - p >= 65)
    p += convert_block<CrLfStops>(table, pairs, ranges, p, carry, o, seen, seen_lanes);
  p += carry;
  to = o;
  return p;
}

// Converts the whole text from `p` to `end` to `to`, which is moved past
// what was written (with up to 64 bytes written past it), and returns where
// it stopped: at `end`, or at a lead byte that is the text's last byte. The
// entries' flags are ORed into `seen` (track_flags). Whole blocks while a
// block and the byte after it are left, then the last bytes as one block
// loaded with a mask, so that nothing past the text is read.
template <typename Stops>
[[ZUDEZUV_WITH_AVX512, gnu::noinline]] inline const unsigned char*
convert_text(Cp932Table& table, const unsigned char* p, const unsigned char* end, char*& to,
             std::uint32_t& seen) {
  static_assert(!Stops::crlf_pairs, "a CR at the end of a piece would have to wait");
  char* o = to;
  std::uint32_t flags = seen;
  const Ranges ranges = ranges_of(table);
  const Cp932Table::Entry* const pairs = table.pairs.get();
  std::uint64_t carry = 0;
  __m512i seen_lanes = _mm512_setzero_si512();
  while (end - p >= 65)
    p += convert_block<Stops>(table, pairs, ranges, p, carry, o, flags, seen_lanes);
  p += carry; // the second byte of a pair that the last block took
  carry = 0;
  if (p < end)
    p += convert_block<Stops, true>(table, pairs, ranges, p, carry, o, flags, seen_lanes,
                                    static_cast<std::size_t>(end - p));
  to = o;
  if constexpr (Stops::track_flags)
    seen = flags | or_of_lanes(seen_lanes);
  return p;
}

} // namespace zudezuv::cp932_blocks::avx512
#endif
