// The block converter from code page 932 to UTF-8, shared by the listings'
// UTF-8 form (output/utf8_form.cpp) and the JSON export's strings
// (json/host_text.cpp). It takes 64 bytes at a time, each block the way
// that the table's block_path says: with SSE2 (cp932_blocks_sse2.h, which
// also holds the policies and the bit arithmetic that both ways share) or
// with AVX-512 (cp932_blocks_avx512.h). Both give the same bytes.
#pragma once

#include "encoding/cp932_blocks_avx512.h"
#include "encoding/cp932_blocks_sse2.h"
#include "encoding/text_decoding.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zudezuv::cp932_blocks {

// Writes `entry` (a pair's, or a single byte's of row 0) at `d` as the
// policy `Stops` has it and returns its end; its flags are ORed into
// `seen`, as the block converter does.
template <typename Stops>
inline char* put_entry(const Cp932Table::Entry& entry, char* d, std::uint32_t& seen) {
  seen |= std::uint32_t{entry.flags} << 24;
  if constexpr (Stops::slow_flags != 0) {
    if (entry.flags & Stops::slow_flags) [[unlikely]]
      return Stops::write_slow(d, entry);
  }
  std::memcpy(d, entry.utf8, sizeof entry.utf8);
  return d + (entry.flags & Cp932Table::length_bits);
}

// One byte or pair at a time from `p` to `end`, for a table the block
// converter cannot take, to `dest`, which is moved past what was written;
// returns where it stopped: at `end`, or at a lead byte that is the last
// byte before it. A pair that is no character gives the U+FFFD of its lead
// byte, and its second byte is read again on its own.
template <typename Stops>
const unsigned char* convert_bytewise(Cp932Table& table, const unsigned char* p,
                                      const unsigned char* end, char*& dest, std::uint32_t& seen) {
  char* d = dest;
  while (p < end) {
    const Cp932Table::Entry& single = table.pairs[*p];
    if (!(single.flags & Cp932Table::lead)) {
      d = put_entry<Stops>(single, d, seen);
      ++p;
      continue;
    }
    if (p + 1 == end)
      break;
    const Cp932Table::Entry& code = pair(table, p[0], p[1]);
    d = put_entry<Stops>(code, d, seen);
    p += code.flags & Cp932Table::one_byte ? 1 : 2;
  }
  dest = d;
  return p;
}

#if defined(__SSE2__)
// The listings' UTF-8 form: converts blocks of 64 bytes from `p` on, while
// a whole block is left before `end` and at least 128 bytes may be read
// (before `readable`), to `to`, which is moved past what was written, and
// returns where it stopped: before `end`, or one byte past it when its last
// byte began a pair. `table` has lead_ranges.
inline const unsigned char* convert_blocks(Cp932Table& table, const unsigned char* p,
                                           const unsigned char* end, const unsigned char* readable,
                                           char*& to) {
#if defined(ZUDEZUV_BLOCKS_AVX512)
  if (table.block_path == BlockPath::avx512)
    return avx512::convert_blocks(table, p, end, readable, to);
#endif
  char* o = to;
  std::uint32_t seen = 0;
  const LeadRanges ranges = lead_ranges_of(table);
  const Cp932Table::Entry* const pairs = table.pairs.get();
  while (end - p >= 64 && readable - p >= 128)
    p += convert_block<CrLfStops, false>(table, pairs, ranges, p, 64, o, seen);
  to = o;
  return p;
}

// The `n` bytes at `p` (1 to 16) as a vector, zeros after them, reading
// none past them: in two words that overlap, read as little-endian.
inline __m128i load_short(const unsigned char* p, std::size_t n) {
  std::uint64_t low = 0;
  std::uint64_t high = 0;
  if (n >= 8) {
    std::memcpy(&low, p, 8);
    if (n > 8) {
      std::memcpy(&high, p + n - 8, 8);
      high >>= 8 * (16 - n); // its bytes from the ninth on
    }
  } else if (n >= 4) {
    std::uint32_t first, last;
    std::memcpy(&first, p, 4);
    std::memcpy(&last, p + n - 4, 4);
    low = first | std::uint64_t{last} << 8 * (n - 4);
  } else {
    low = p[0] | std::uint64_t{p[n / 2]} << 8 * (n / 2) | std::uint64_t{p[n - 1]} << 8 * (n - 1);
  }
  return _mm_set_epi64x(static_cast<long long>(high), static_cast<long long>(low));
}

// When none of the `n` bytes at `p` (1 to 16) stops the converter, writes
// them at `o` as they stand (sixteen bytes are written) and returns true.
template <typename Stops>
inline bool copy_if_plain(const unsigned char* p, std::size_t n, char* o) {
  static_assert(!Stops::crlf_pairs);
  const __m128i v = load_short(p, n);
  unsigned stops = static_cast<unsigned>(_mm_movemask_epi8(v));
  if constexpr (Stops::escapes)
    stops |= Stops::escape_bits(v);
  if (stops & ((1u << n) - 1))
    return false;
  _mm_storeu_si128(reinterpret_cast<__m128i*>(o), v);
  return true;
}

// Copies the `n` bytes at `from` (fewer than 128) to `to`, reading none
// past them: in pieces of sixteen, and the last piece, or a text shorter
// than one, in pieces that overlap.
inline void copy_short(unsigned char* to, const unsigned char* from, std::size_t n) {
  if (n >= 16) {
    for (std::size_t i = 0; i + 16 < n; i += 16)
      copy16(reinterpret_cast<char*>(to + i), from + i);
    copy16(reinterpret_cast<char*>(to + n - 16), from + n - 16);
  } else if (n >= 8) {
    std::memcpy(to, from, 8);
    std::memcpy(to + n - 8, from + n - 8, 8);
  } else if (n >= 4) {
    std::memcpy(to, from, 4);
    std::memcpy(to + n - 4, from + n - 4, 4);
  } else if (n > 0) {
    to[0] = from[0];
    to[n / 2] = from[n / 2];
    to[n - 1] = from[n - 1];
  }
}

// The blocks of a text while at least 97 bytes of it are left (see
// convert_text), apart from the short texts' path so that theirs stays
// small.
template <typename Stops>
[[gnu::noinline]] const unsigned char* convert_long_text(Cp932Table& table, const unsigned char* p,
                                                         const unsigned char* end, char*& to,
                                                         std::uint32_t& seen) {
#if defined(ZUDEZUV_BLOCKS_AVX512)
  if (table.block_path == BlockPath::avx512)
    return avx512::convert_long_text<Stops>(table, p, end, to, seen);
#endif
  char* o = to;
  std::uint32_t flags = seen;
  const LeadRanges ranges = lead_ranges_of(table);
  const Cp932Table::Entry* const pairs = table.pairs.get();
  while (end - p >= 97)
    p += convert_block<Stops, false>(table, pairs, ranges, p, 64, o, flags);
  to = o;
  seen = flags;
  return p;
}

// Converts the whole text from `p` to `end` to `to`, which is moved past
// what was written (with up to 64 bytes written past it), and returns where
// it stopped: at `end`, or at a lead byte that is the text's last byte. The
// entries' flags are ORed into `seen` (track_flags). `table` has
// lead_ranges, and each byte below 0x80 that is no stop is its own UTF-8.
//
// The last bytes, fewer than 97, are converted from a copy with room after
// it, so that nothing past the text is read; a text of at most sixteen
// bytes that holds no stop is copied at once.
template <typename Stops>
inline const unsigned char* convert_text(Cp932Table& table, const unsigned char* p,
                                         const unsigned char* end, char*& to, std::uint32_t& seen) {
  static_assert(!Stops::crlf_pairs, "a CR at the end of a piece would have to wait");
  if (end - p >= 97) [[unlikely]]
    p = convert_long_text<Stops>(table, p, end, to, seen);
  auto left = static_cast<std::size_t>(end - p);
  if (left == 0)
    return end;
  char* o = to;
  // The last block's look at its last sixteen bytes and its copies read up
  // to 32 bytes past the text, which are never kept.
  unsigned char rest[96 + 32];
  if (left <= 16 && copy_if_plain<Stops>(p, left, o)) {
    to = o + left;
    return end;
  }
  std::memset(rest + left, 0, 32);
  copy_short(rest, p, left);
  std::uint32_t flags = seen;
  const LeadRanges ranges = lead_ranges_of(table);
  const Cp932Table::Entry* const pairs = table.pairs.get();
  const unsigned char* q = rest;
  while (left > 0) {
    const std::size_t taken = convert_block<Stops, true>(table, pairs, ranges, q, left, o, flags);
    if (taken == 0)
      break; // the lead byte that ends the text
    q += taken;
    left -= taken;
  }
  to = o;
  seen = flags;
  return end - left;
}
#endif

} // namespace zudezuv::cp932_blocks
