// The portable converter from code page 932 to UTF-8, and the policies of
// its users (what stops a run of plain copying, and what the stops give):
// plain C++, a byte or pair at a time through the table, the runs of plain
// bytes between them copied eight at a time, each eight tested as one
// 64-bit word. Every processor runs it, the tests check the faster way
// (encoding/cp932_blocks_avx512.h) against it, and ZUDEZUV_PORTABLE=1 makes
// the programs use it (see open_table).
//
// The policy of the listings' UTF-8 form (CrLfStops) stops at the bytes of
// 0x80 or over and at CR, CR LF giving LF; the JSON export's strings
// (json/host_text.h) also at the bytes below 0x20, '"' and the backslash,
// row 0 of their table holding the escapes.
#pragma once

#include "encoding/text_decoding.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace zudezuv::cp932_portable {

inline constexpr std::uint64_t ones = 0x0101010101010101;
inline constexpr std::uint64_t highs = 0x8080808080808080;

// Not 0 when a byte of `w` is below `n` (at most 0x80), for a word whose
// bytes are all below 0x80; the lowest bit set is then the high bit of the
// first such byte (those above it may be set or not).
constexpr std::uint64_t bytes_below(std::uint64_t w, std::uint8_t n) {
  return (w - ones * n) & ~w & highs;
}

// Not 0 when a byte of `w` is `c`, likewise.
constexpr std::uint64_t bytes_equal(std::uint64_t w, std::uint8_t c) {
  const std::uint64_t x = w ^ (ones * c);
  return (x - ones) & ~x & highs;
}

} // namespace zudezuv::cp932_portable

namespace zudezuv::cp932_blocks {

// The policy of the listings' UTF-8 form.
struct CrLfStops {
  static constexpr bool crlf_pairs = true; // CR LF is one stop, its entry [CR << 8 | LF]
  // Whether the bytes below 0x80 that the policy's escape_bits (or
  // stop_bits) gives stop too, besides CR.
  static constexpr bool escapes = false;
  // The entries' flags ORed together, for the caller to tell from
  // `not_reversible` whether the text is exact.
  static constexpr bool track_flags = false;
  // Flags of row 0's entries written by write_slow instead of copied.
  static constexpr std::uint8_t slow_flags = 0;
  static char* write_slow(char* o, const Cp932Table::Entry&) { return o; }
  // Not 0 when a byte of `w` (all below 0x80) stops the portable converter:
  // a CR. The lowest bit set is the high bit of the first.
  static constexpr std::uint64_t stop_bits(std::uint64_t w) {
    return cp932_portable::bytes_equal(w, '\r');
  }
};

} // namespace zudezuv::cp932_blocks

namespace zudezuv::cp932_portable {

inline std::uint64_t load8(const unsigned char* p) {
  std::uint64_t w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

// The `n` bytes at `p` (1 to 7) as a word, spaces after them, reading none
// past them.
inline std::uint64_t load_tail(const unsigned char* p, std::size_t n) {
  std::uint64_t w = ones * ' ';
  if (n >= 4) {
    std::uint32_t first, last;
    std::memcpy(&first, p, 4);
    std::memcpy(&last, p + n - 4, 4);
    return (w << 8 * n) | std::uint64_t{last} << 8 * (n - 4) | first;
  }
  w <<= 8 * n;
  for (std::size_t i = 0; i < n; ++i)
    w |= std::uint64_t{p[i]} << 8 * i;
  return w;
}

// The bytes of `w` that stop the converter with policy `Stops`: not 0 when
// there is one, the lowest bit set being the high bit of the first. A
// policy without stop_bits stops at no byte below 0x80.
template <typename Stops>
constexpr std::uint64_t stops_of(std::uint64_t w) {
  // stop_bits sees each byte less its high bit: a byte of 0x80 or over is
  // a stop whatever it gives. Either way the lowest bit set is exact.
  constexpr bool has_stop_bits = requires {
    Stops::stop_bits(w);
  };
  static_assert(has_stop_bits || !Stops::escapes, "a policy that escapes says which bytes");
  if constexpr (has_stop_bits)
    return (w & highs) | Stops::stop_bits(w & ~highs);
  else
    return w & highs;
}

// Copies the plain bytes from `p` on to `o` as they stand, eight at a time,
// up to the first stop or `end` (up to 7 bytes more are written past what
// is kept), and moves both past them.
template <typename Stops>
inline void copy_plain(const unsigned char*& p, const unsigned char* end, char*& o) {
  const unsigned char* q = p;
  char* d = o;
  while (end - q >= 8) {
    const std::uint64_t w = load8(q);
    std::memcpy(d, &w, sizeof w);
    if (const std::uint64_t stops = stops_of<Stops>(w); stops != 0) {
      const auto k = static_cast<std::size_t>(__builtin_ctzll(stops)) / 8;
      p = q + k;
      o = d + k;
      return;
    }
    q += 8;
    d += 8;
  }
  if (q < end) {
    const auto n = static_cast<std::size_t>(end - q);
    const std::uint64_t w = load_tail(q, n);
    std::memcpy(d, &w, sizeof w);
    const std::uint64_t stops = stops_of<Stops>(w);
    const std::size_t k = stops == 0 ? n : static_cast<std::size_t>(__builtin_ctzll(stops)) / 8;
    q += k;
    d += k;
  }
  p = q;
  o = d;
}

// The entry of the pair `lead`, `second`, read as one word (little-endian:
// the flags are its high byte); a row not set yet is set. A pair that is no
// character has one_byte: it gives the U+FFFD of its lead byte, and its
// second byte is read again on its own.
inline std::uint32_t pair_entry(Cp932Table& table, const Cp932Table::Entry* pairs,
                                unsigned char lead, unsigned char second) {
  std::uint32_t entry;
  std::memcpy(&entry, pairs + (std::size_t{lead} << 8 | second), sizeof entry);
  if (entry & std::uint32_t{Cp932Table::one_byte} << 24) [[unlikely]] {
    // No pair, or one of a row not set yet (whose pairs read as none): ask.
    const Cp932Table::Entry& asked = pair(table, lead, second);
    std::memcpy(&entry, &asked, sizeof entry);
  }
  return entry;
}

// The entry of the byte or pair at `p` (`p[1]` is read when `p[0]` is a lead
// byte), as a word, and how many bytes it takes: 2 for a pair, 1 for a
// single byte or a lead byte whose pair is no character.
inline std::uint32_t entry_at(Cp932Table& table, const Cp932Table::Entry* pairs,
                              const unsigned char* p, std::size_t& taken) {
  std::uint32_t entry;
  std::memcpy(&entry, pairs + p[0], sizeof entry);
  taken = 1;
  if (entry & std::uint32_t{Cp932Table::lead} << 24) {
    entry = pair_entry(table, pairs, p[0], p[1]);
    taken = entry & std::uint32_t{Cp932Table::one_byte} << 24 ? 1 : 2;
  }
  return entry;
}

// Writes `entry` at `o`, which is moved past it (4 bytes are written).
template <typename Stops>
inline void put_entry(char*& o, std::uint32_t entry) {
  if constexpr (Stops::slow_flags != 0) {
    if (entry & std::uint32_t{Stops::slow_flags} << 24) [[unlikely]] {
      Cp932Table::Entry slow;
      std::memcpy(&slow, &entry, sizeof slow);
      o = Stops::write_slow(o, slow);
      return;
    }
  }
  std::memcpy(o, &entry, sizeof entry);
  o += (entry >> 24) & Cp932Table::length_bits;
}

// Converts the text from `p` to `end` to `to`, which is moved past what was
// written (up to 7 bytes more are written past it), and returns where it
// stopped: at `end`, or at a lead byte that is the text's last byte. The
// entries' flags are ORed into `seen` (track_flags). Row 0 of the table's
// pairs gives each single byte; the runs of plain bytes are copied as they
// stand where the table says that each byte below 0x80 is its own UTF-8
// (ascii_plain), and otherwise looked up too.
template <typename Stops>
inline const unsigned char* convert_text(Cp932Table& table, const unsigned char* p,
                                         const unsigned char* end, char*& to, std::uint32_t& seen) {
  static_assert(!Stops::crlf_pairs, "a CR at the end of a piece would have to wait");
  char* o = to;
  std::uint32_t flags = 0;
  const Cp932Table::Entry* const pairs = table.pairs.get();
  const bool plain = table.ascii_plain;
  while (p < end) {
    if (plain)
      copy_plain<Stops>(p, end, o);
    // The stops, one after the other (a run of pairs: most of a Japanese
    // text; a CR LF), until a plain byte after them.
    for (bool first = true; p < end; first = false) {
      std::uint32_t entry;
      std::memcpy(&entry, pairs + *p, sizeof entry);
      std::size_t taken = 1;
      if (entry & std::uint32_t{Cp932Table::lead} << 24) {
        if (end - p < 2) {
          end = p; // the lead byte that ends the text
          break;
        }
        entry = pair_entry(table, pairs, p[0], p[1]);
        taken = entry & std::uint32_t{Cp932Table::one_byte} << 24 ? 1 : 2;
      } else if (entry >> 24 == 1 && plain && !first) {
        break; // a byte that is its own UTF-8
      }
      flags |= entry;
      put_entry<Stops>(o, entry);
      p += taken;
    }
  }
  to = o;
  if constexpr (Stops::track_flags)
    seen |= flags;
  return p;
}

// The listings' UTF-8 form: converts the `n` bytes at `in` to `to`, each CR
// LF as LF, moves `to` past what it wrote, and returns how many bytes it
// took: all of them, or all but the last when that one may begin a pair or
// a CR LF that the next bytes end and `final` is false.
inline std::size_t convert_crlf(Cp932Table& table, const unsigned char* in, std::size_t n,
                                bool final, char*& to) {
  using cp932_blocks::CrLfStops;
  const unsigned char* p = in;
  const unsigned char* end = in + n;
  char* o = to;
  const Cp932Table::Entry* const pairs = table.pairs.get();
  const bool plain = table.ascii_plain;
  while (p < end) {
    if (plain)
      copy_plain<CrLfStops>(p, end, o);
    while (p < end) {
      const unsigned char b = *p;
      std::size_t taken = 1;
      std::uint32_t entry;
      if (end - p < 2) {
        // The last byte: held when it may begin what the next bytes end.
        if (!final && (b == '\r' || pairs[b].flags & Cp932Table::lead)) {
          end = p;
          break;
        }
        std::memcpy(&entry, pairs + b, sizeof entry);
      } else if (b == '\r') {
        // CR LF gives LF, when it comes next; a CR alone is itself.
        if (p[1] == '\n') {
          ++p;
          continue;
        }
        std::memcpy(&entry, pairs + b, sizeof entry);
      } else {
        entry = entry_at(table, pairs, p, taken);
      }
      put_entry<CrLfStops>(o, entry);
      p += taken;
      if (p < end && *p < 0x80 && *p != '\r')
        break;
    }
  }
  to = o;
  return static_cast<std::size_t>(p - in);
}

} // namespace zudezuv::cp932_portable
