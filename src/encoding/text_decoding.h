// Text of the host's files turned into UTF-8, for the JSON export and for
// the listings' UTF-8 output. The host stored its texts in code page 932,
// read here as glibc's converter "CP932" reads it, through a table that the
// build asks of that converter (see encoding/cp932_converter.h).
//
// Nothing stops a decoding: a byte that does not begin a valid character
// gives U+FFFD and the decoding resumes with the next byte, and the text is
// then marked as not clean, so that its caller can keep its exact bytes
// beside it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace zudezuv {

// The ways the programs' vector code may go: the converter from code page
// 932 (encoding/cp932_blocks.h) and the hex of the export's stored bytes.
// `portable` is plain C++, which every processor runs; `sse2`, which every
// x86-64 processor has, makes the hex sixteen bytes at a time (the
// converter goes the portable way: SSE2 made it no faster); `avx512` (F,
// BW, VBMI, VBMI2) converts 64 bytes at a time, whose byte compression
// packs a block's UTF-8 without a step for each character, and makes the
// hex 64 bytes at a time. Each gives the same bytes.
enum class VectorPath : std::uint8_t { portable, sse2, avx512 };

// Whether this processor, and this build, can go the way `path` does.
bool runs(VectorPath path);

// The way the programs go: the fastest that this processor runs, or
// `portable` when the environment variable ZUDEZUV_PORTABLE is set to 1
// (for the tests, the benchmark, and a user who suspects the faster ways).
VectorPath chosen_path();

// Code page 932 as a table, for converting a whole listing at speed: the
// UTF-8 of every single byte and of every pair of bytes, as the converter
// gives it, so that a conversion by the table and one by the converter give
// the same text, U+FFFD for U+FFFD. The single bytes are set when the table
// is opened; the pairs of a lead byte when the first of them is looked up
// (a run meets only some of the lead bytes, and memory is touched only for
// the rows it meets).
struct Cp932Table {
  struct Entry {
    char utf8[3]; // the first `flags & length_bits` bytes are the character's
    std::uint8_t flags;
  };
  static constexpr std::uint8_t length_bits = 0x03;
  // A single byte that begins a pair: its entry is the U+FFFD it gives at
  // the end of a text, and its pairs are looked up with pair().
  static constexpr std::uint8_t lead = 0x04;
  // A pair that is no character: the entry is the U+FFFD of its lead byte
  // alone, and the second byte is read again on its own.
  static constexpr std::uint8_t one_byte = 0x08;
  // U+FFFD, or (with reversibility) a character whose UTF-8 encodes back to
  // other bytes.
  static constexpr std::uint8_t not_reversible = 0x10;
  static constexpr std::uint8_t row_missing = 0x20; // lead: its pairs are not set yet
  // Set only in row 0 of `pairs`, by a user of the block converter that
  // gives some single bytes a form of its own there (the JSON export's
  // `\u00XX`): see encoding/cp932_blocks.h.
  static constexpr std::uint8_t own_form = 0x40;

  Entry single[256];
  // The lead bytes as at most two ranges of bytes, first to last, for
  // finding them sixteen at a time; lead_ranges is 0 when they are not, or
  // when 0 or CR is a lead byte (see `pairs`).
  unsigned char lead_first[2] = {}, lead_last[2] = {};
  int lead_ranges = 0;
  // The same for loading as vectors: the first bytes of the two ranges (the
  // one range twice when there is one), then their widths (last - first),
  // each repeated sixteen times.
  unsigned char lead_vectors[4][16] = {};
  // Every byte below 0x80 is its own exact UTF-8 (flags 1, the byte itself),
  // so that runs of them may be copied without looking each one up.
  bool ascii_plain = false;
  // The hiragana (0x829F to 0x82F1) and the katakana (0x8340 to 0x8396 but
  // 0x837F) are U+3041 to U+3093 and U+30A1 to U+30F6 in their order, each
  // a character that encodes back: so the block converter may work out
  // their UTF-8 from their second byte instead of looking it up (as open
  // finds in the table).
  bool kana_in_order = false;
  // [lead << 8 | second], only the rows met set; besides, [b] for each
  // single byte b is single[b], and [CR << 8 | LF] is the entry of LF.
  std::unique_ptr<Entry[]> pairs;
  // The way the converter goes: chosen_path(), set by open_table. The tests
  // set it to each way that runs, to try every one.
  VectorPath path = VectorPath::portable;
  bool reversibility = false; // as opened
};

// The entry of U+FFFD, with `flags` beside its length and `not_reversible`.
inline Cp932Table::Entry replacement_entry(std::uint8_t flags) {
  Cp932Table::Entry entry{};
  std::memcpy(entry.utf8, "\xEF\xBF\xBD", 3);
  entry.flags = static_cast<std::uint8_t>(3 | flags | Cp932Table::not_reversible);
  return entry;
}

// Opens `table`. With `reversibility`, each character whose UTF-8 does not
// encode back through the converter to its own bytes (the duplicates of
// the NEC and IBM extensions) is marked `not_reversible`. Throws
// std::bad_alloc when memory is lacking.
void open_table(Cp932Table& table, bool reversibility = false);

// Sets every pair that begins with `lead`.
void fill_row(Cp932Table& table, unsigned char lead);

// Sets every row not set yet: the table is then only read, and may be
// shared by threads.
void fill_rows(Cp932Table& table);

// The entry of the pair `lead`, `second`; `lead` has the flag `lead`.
inline const Cp932Table::Entry& pair(Cp932Table& table, unsigned char lead, unsigned char second) {
  if (table.single[lead].flags & Cp932Table::row_missing) [[unlikely]]
    fill_row(table, lead);
  return table.pairs[static_cast<std::size_t>(lead) << 8 | second];
}

} // namespace zudezuv
