// The block converter's policies, the bit arithmetic that finds where each
// character of a block begins, and its way of taking a block of 64 bytes
// with SSE2 (see encoding/cp932_blocks.h for the whole converter): bit
// masks of the block's stops (the bytes that are not copied as they stand)
// and of its lead bytes are made for the whole block, where each character
// begins is resolved with bit arithmetic, the plain bytes between the stops
// are copied sixteen at a time, and each stop is one look-up in the table's
// `pairs`, whose row 0 holds what each single byte gives. A run of pairs
// one after the other (Japanese text is mostly such runs, a CR LF being a
// pair too) is taken as one stop, its look-ups in a loop of their own.
//
// What stops a block and what its stops give is a policy (a struct of
// constants, see CrLfStops): the UTF-8 form stops at the bytes of 0x80 or
// over and at CR (CR LF taken as one pair giving LF); the JSON strings also
// at the bytes below 0x20, '"' and the backslash, their table's row 0
// holding the escapes.
#pragma once

#include "encoding/text_decoding.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zudezuv::cp932_blocks {

// The policy of the listings' UTF-8 form.
struct CrLfStops {
  static constexpr bool crlf_pairs = true; // CR LF is one stop, its entry [CR << 8 | LF]
  // Whether the bytes that the policy's escape_bits(v) gives stop too.
  static constexpr bool escapes = false;
  // The entries' flags ORed together, for the caller to tell from
  // `not_reversible` whether the text is exact.
  static constexpr bool track_flags = false;
  // Flags of row 0's entries written by write_slow instead of copied.
  static constexpr std::uint8_t slow_flags = 0;
  static char* write_slow(char* o, const Cp932Table::Entry&) { return o; }
};

#if defined(__SSE2__)
inline void copy16(char* o, const unsigned char* p) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(o),
                   _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

// Copies the `n` bytes at `p` to `o` in pieces of sixteen, the last of
// them running past the end.
inline void copy_run(char* o, const unsigned char* p, std::size_t n) {
  copy16(o, p);
  copy16(o + 16, p + 16);
  for (std::size_t i = 32; i < n; i += 16)
    [[unlikely]] copy16(o + i, p + i);
}

// What the converter needs to know of the 64 bytes of a block, one bit a
// byte: the stops, and the lead bytes.
struct BlockBits {
  std::uint64_t stops = 0;
  std::uint64_t leads = 0;
  std::uint64_t crlfs = 0; // each CR that an LF follows (CrLfStops)
};

// The lead bytes' ranges, as vectors of their first bytes and widths: two
// of them, the one range twice when there is one.
struct LeadRanges {
  __m128i first[2];
  __m128i width[2];
};

inline LeadRanges lead_ranges_of(const Cp932Table& table) {
  LeadRanges ranges;
  for (int r = 0; r < 2; ++r) {
    ranges.first[r] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(table.lead_vectors[r]));
    ranges.width[r] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(table.lead_vectors[2 + r]));
  }
  return ranges;
}

// `Bounded`: the bytes from `limit` on are not looked at (their bits are
// left 0 or hold what they hold), so that a short text costs only the
// sixteen bytes that it takes.
template <typename Stops, bool Bounded = false>
BlockBits bits_of_block(const LeadRanges& ranges, const unsigned char* p, std::size_t limit = 64) {
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  std::uint64_t lf_bits = 0;
  const __m128i zero = _mm_setzero_si128();
  BlockBits bits;
  for (std::size_t i = 0; i < 4; ++i) {
    if constexpr (Bounded) {
      if (16 * i >= limit)
        break;
    }
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
    auto stops = static_cast<unsigned>(_mm_movemask_epi8(v));
    if constexpr (Stops::crlf_pairs) {
      const auto crs = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, cr)));
      const auto lfs = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, lf)));
      stops |= crs;
      lf_bits |= static_cast<std::uint64_t>(lfs) << (16 * i);
      bits.crlfs |= static_cast<std::uint64_t>(crs) << (16 * i);
    }
    if constexpr (Stops::escapes)
      stops |= Stops::escape_bits(v);
    // In a range when the distance from its first byte is at most its width.
    const __m128i lead = _mm_or_si128(
        _mm_cmpeq_epi8(_mm_subs_epu8(_mm_sub_epi8(v, ranges.first[0]), ranges.width[0]), zero),
        _mm_cmpeq_epi8(_mm_subs_epu8(_mm_sub_epi8(v, ranges.first[1]), ranges.width[1]), zero));
    bits.stops |= static_cast<std::uint64_t>(stops) << (16 * i);
    bits.leads |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(lead)))
                  << (16 * i);
  }
  // A CR at the last place is followed by the next block's first byte.
  if constexpr (Stops::crlf_pairs)
    bits.crlfs &= lf_bits >> 1 | std::uint64_t{p[64] == '\n'} << 63;
  return bits;
}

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

// How many pairs begin one after the other from bit 0 of `starts` (a bit
// for each lead byte that begins a pair), bit 0 being one: up to the first
// even place that holds none.
inline std::size_t count_pair_run(std::uint64_t starts) {
  const std::uint64_t gaps = ~starts & 0x5555555555555555;
  return gaps == 0 ? 32 : static_cast<std::size_t>(__builtin_ctzll(gaps)) / 2;
}

// Converts the run of pairs that begins at `p` (see count_pair_run) to `o`
// when every one of them is a character (as the kanji and kana are, and a
// CR LF is, with the UTF-8 form's policy; of three bytes of UTF-8 with the
// others): moves `o` past them and returns how many there were. Returns 0,
// having kept nothing, when one of them is not, for the caller to take the
// run one stop at a time. Each pair is one
// look-up, and where the next one lies is known before: the look-ups of a
// run overlap, and the run costs one branch, at its end.
template <typename Stops>
inline std::size_t convert_pair_run(const Cp932Table::Entry* pairs, const unsigned char* p,
                                    std::uint64_t starts, char*& o, std::uint32_t& seen) {
  const std::size_t run = count_pair_run(starts);
  // The flags an entry copied as it stands may have: its length and, with
  // track_flags, the marks that the caller collects.
  constexpr std::uint32_t plain =
      Cp932Table::length_bits | (Stops::track_flags ? Cp932Table::not_reversible : 0);
  // With CR LF pairs a run's UTF-8 has characters of one byte (the LFs) as
  // well as of three; without, a run of anything but characters of three
  // bytes goes a stop at a time, and each pair's place in the UTF-8 is
  // known before its look-up too.
  constexpr std::uint32_t expected = Stops::crlf_pairs ? 0 : std::uint32_t{3} << 24;
  constexpr std::uint32_t allowed = Stops::crlf_pairs ? plain : plain & ~3u;
  char* d = o;
  std::uint32_t flags = 0;
#pragma GCC unroll 4
  for (std::size_t i = 0; i < run; ++i) {
    std::uint16_t both;
    std::memcpy(&both, p + 2 * i, sizeof both);
    std::uint32_t entry;
    std::memcpy(&entry, pairs + __builtin_bswap16(both), sizeof entry);
    if constexpr (Stops::crlf_pairs) {
      std::memcpy(d, &entry, sizeof entry);
      d += (entry >> 24) & Cp932Table::length_bits;
    } else {
      std::memcpy(d + 3 * i, &entry, sizeof entry);
    }
    flags |= entry ^ expected;
  }
  if ((flags >> 24) & ~allowed)
    return 0;
  if constexpr (Stops::track_flags)
    seen |= flags ^ expected; // each entry had the expected bits: their OR
  o = Stops::crlf_pairs ? d : o + 3 * run;
  return run;
}

// Converts the block of 64 bytes at `p`, at least 97 of which may be read
// (the copies read up to 32 bytes past a block's end), to `o`, which is
// moved past what it keeps (up to 32 bytes more are written past it).
// Returns how many bytes it took: 64, or 65 after a pair that ends past
// the block, or fewer where a lead byte's pair turned out to be no
// character (the places found for the rest of the block are then wrong,
// and the next block begins at its second byte).
//
// `Bounded`: only the first `limit` bytes are the text's, and a lead byte
// whose second byte would be past them is left untaken (the return is then
// its place: 0 when it is the only byte left). Without it every byte read
// is the text's.
//
// Within a block only the stops cost a step each, and the steps do not wait
// on each other: where each character begins is known for the whole block
// before the first is looked up. The two bytes at a stop, read as one
// big-endian number, are the index of a pair, and its first byte alone that
// of a single byte, in row 0.
//
// Inlined in each loop over blocks, so that the loop keeps its state in
// registers (the AVX-512 way calls it too, for its odd blocks).
template <typename Stops, bool Bounded>
[[gnu::always_inline]] inline std::size_t
convert_block(Cp932Table& table, const Cp932Table::Entry* pairs, const LeadRanges& ranges,
              const unsigned char* p, std::size_t limit, char*& o, std::uint32_t& seen) {
  const BlockBits bits = bits_of_block<Stops, Bounded>(ranges, p, limit);
  std::uint64_t text = ~std::uint64_t{0};
  std::size_t block_end = 64;
  if constexpr (Bounded) {
    if (limit < 64) {
      text = (std::uint64_t{1} << limit) - 1;
      block_end = limit;
    }
  }
  const std::uint64_t leads = leads_of(bits.leads & text);
  std::uint64_t stops = bits.stops & text & ~(leads << 1); // a pair's second byte is its stop's
  std::uint64_t two_bytes = leads;
  if constexpr (Stops::crlf_pairs)
    two_bytes |= bits.crlfs;
  if constexpr (Bounded) {
    // A lead byte at the text's last place waits, untaken: the block ends
    // before it.
    if (limit <= 64 && (leads >> (limit - 1) & 1)) {
      stops &= ~(std::uint64_t{1} << (limit - 1));
      block_end = limit - 1;
    }
  }
  // The lead bytes taken here (a bounded block's last one may wait) and the
  // CR LF pairs, and
  // where the last run of pairs that was found to hold something other
  // than plain characters ends: its pairs go one stop at a time.
  std::uint64_t pair_starts = leads & stops;
  if constexpr (Stops::crlf_pairs)
    pair_starts |= bits.crlfs & stops;
  std::size_t slow_until = 0;
  std::size_t at = 0;
  while (stops != 0) {
    const auto k = static_cast<std::size_t>(__builtin_ctzll(stops));
    if ((pair_starts >> k & 1) && k >= slow_until) {
      copy_run(o, p + at, k - at);
      o += k - at;
      at = k;
      // The pairs from k on, each lead byte right after the one before:
      // their entries copied one after the other, with no stop of their
      // own, as long as each is a character in one to three bytes.
      const std::size_t run = convert_pair_run<Stops>(pairs, p + k, pair_starts >> k, o, seen);
      if (run != 0) {
        at = k + 2 * run;
        stops = at >= 64 ? 0 : stops & (~std::uint64_t{0} << at);
        continue;
      }
      slow_until = k + 2 * count_pair_run(pair_starts >> k);
    }
    stops &= stops - 1;
    copy_run(o, p + at, k - at);
    o += k - at;
    const std::size_t is_pair = (two_bytes >> k) & 1;
    std::uint16_t both;
    std::memcpy(&both, p + k, sizeof both);
    const std::size_t index = __builtin_bswap16(both);
    // The pair's entry or the byte's, chosen by a shift and not by a
    // branch: which of the two a stop is follows no pattern a processor
    // could predict. The entry is read as one word (little-endian, as
    // every processor with SSE2: its flags are the high byte).
    std::uint32_t entry;
    std::memcpy(&entry, pairs + (index >> ((is_pair ^ 1) << 3)), sizeof entry);
    if (entry & std::uint32_t{Cp932Table::one_byte | Stops::slow_flags} << 24) [[unlikely]] {
      if constexpr (Stops::slow_flags != 0) {
        if (entry & std::uint32_t{Stops::slow_flags} << 24) {
          // A single byte in a form of the policy's own (row 0 only).
          Cp932Table::Entry slow;
          std::memcpy(&slow, &entry, sizeof slow);
          o = Stops::write_slow(o, slow);
          if constexpr (Stops::track_flags)
            seen |= entry;
          at = k + 1;
          continue;
        }
      }
      // A lead byte whose pair is no character (its row not asked yet is
      // taken for one): ask, and look again.
      const Cp932Table::Entry& asked = pair(table, p[k], p[k + 1]);
      if (asked.flags & Cp932Table::one_byte) {
        // No pair: the second byte begins a character, and the places
        // found for the rest of the block are wrong. Take up from it.
        std::memcpy(o, &asked, sizeof asked);
        o += asked.flags & Cp932Table::length_bits;
        if constexpr (Stops::track_flags)
          seen |= std::uint32_t{asked.flags} << 24;
        return k + 1;
      }
      std::memcpy(&entry, &asked, sizeof entry);
    }
    std::memcpy(o, &entry, sizeof entry);
    o += (entry >> 24) & Cp932Table::length_bits;
    if constexpr (Stops::track_flags)
      seen |= entry;
    at = k + 1 + is_pair;
  }
  if (at < block_end) {
    copy_run(o, p + at, block_end - at);
    o += block_end - at;
    at = block_end;
  }
  return at; // 65 after a pair that ends past the block
}
#endif

} // namespace zudezuv::cp932_blocks
