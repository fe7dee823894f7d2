// The converter from code page 932 to UTF-8, shared by the listings' UTF-8
// form (output/utf8_form.cpp) and the JSON export's strings
// (json/host_text.cpp), the way that the table's `path` says: 64 bytes at a
// time with AVX-512 (cp932_blocks_avx512.h), or the portable way
// (cp932_portable.h, which also holds the policies that both ways share).
// Both give the same bytes.
#pragma once

#include "encoding/cp932_blocks_avx512.h"
#include "encoding/cp932_portable.h"
#include "encoding/text_decoding.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace zudezuv::cp932_blocks {

// Whether `table` takes blocks the AVX-512 way: the way is chosen, and the
// lead bytes are at most two ranges of bytes.
inline bool by_blocks(const Cp932Table& table) {
#if defined(ZUDEZUV_BLOCKS_AVX512)
  return table.path == VectorPath::avx512 && table.lead_ranges > 0 && table.ascii_plain;
#else
  (void)table;
  return false;
#endif
}

// Writes `entry` (a pair's, or a single byte's of row 0) at `d` as the
// policy `Stops` has it and returns its end; its flags are ORed into
// `seen`, as the converter does.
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

// Converts the whole text from `p` to `end` to `to`, which is moved past
// what was written (with up to 64 bytes written past it), and returns where
// it stopped: at `end`, or at a lead byte that is the text's last byte. The
// entries' flags are ORed into `seen` (track_flags). Nothing past the text
// is read.
//
// A text shorter than `least_block_text` goes the portable way on every
// processor: a block costs the AVX-512 way as much whatever its length (a
// chain of some sixty steps, a gather among them), and for a text of fewer
// bytes than this the portable way's steps for each of them cost less
// (bench/README.md has the figures).
inline constexpr std::ptrdiff_t least_block_text = 24;

template <typename Stops>
inline const unsigned char* convert_text(Cp932Table& table, const unsigned char* p,
                                         const unsigned char* end, char*& to, std::uint32_t& seen) {
#if defined(ZUDEZUV_BLOCKS_AVX512)
  if (end - p >= least_block_text && by_blocks(table))
    return avx512::convert_text<Stops>(table, p, end, to, seen);
#endif
  return cp932_portable::convert_text<Stops>(table, p, end, to, seen);
}

// The same for a table that convert_text was once thought unable to take
// (lead bytes in more than two ranges, ASCII that is not its own UTF-8):
// the portable way takes any table, looking each byte up where the ASCII
// is not its own.
template <typename Stops>
inline const unsigned char* convert_bytewise(Cp932Table& table, const unsigned char* p,
                                             const unsigned char* end, char*& to,
                                             std::uint32_t& seen) {
  return cp932_portable::convert_text<Stops>(table, p, end, to, seen);
}

// The listings' UTF-8 form: converts the `n` bytes at `in` to UTF-8 at `to`
// (room for 3 * n + 64 bytes, 3 more when `readable` is over `n`), each CR
// LF as LF, moves `to` past what it wrote, and returns how many bytes it
// took: all of them; all but the last when that one may begin a pair or a
// CR LF that the next bytes end and `final` is false; or, when `readable`
// (at least `n`) bytes at `in` may be read, one more than `n` where the
// last one began a pair with the next, both converted.
inline std::size_t convert_utf8(Cp932Table& table, const unsigned char* in, std::size_t n,
                                std::size_t readable, bool final, char*& to) {
  const unsigned char* p = in;
#if defined(ZUDEZUV_BLOCKS_AVX512)
  if (by_blocks(table))
    p = avx512::convert_blocks(table, p, in + n, in + readable, to);
#endif
  const auto taken = static_cast<std::size_t>(p - in);
  if (taken >= n)
    return taken;
  return taken + cp932_portable::convert_crlf(table, p, n - taken, final, to);
}

} // namespace zudezuv::cp932_blocks
