/*
 * Builds a byte-indexed table of UTF-8 entries from the constant arrays of cp932_rows and picks
 * the vector path it goes with. open_table must come first: it sets the single bytes, gives the
 * pairs of each lead byte a U+FFFD placeholder and works out the summary fields. fill_row then
 * replaces one lead byte's placeholders with real entries, on the first lookup through pair() or
 * for every row still missing through fill_rows. These late writes take no lock, so fill_rows has
 * to finish before threads share a table.
 */
#include "encoding/text_decoding.h"

#include "encoding/cp932_rows.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace zudezuv {
namespace {

// Bits count from the lowest: b = 0x9F is bit 7 of bits[19].
bool marked(const std::uint8_t* bits, unsigned b) {
  return bits[b >> 3] >> (b & 7) & 1;
}

// The entry of the character `code` of a pair (0: no character).
Cp932Table::Entry pair_entry(std::uint16_t code) {
  if (code == 0)
    return replacement_entry(Cp932Table::one_byte);
  // Zeroed first, so the bytes past a short character stay NUL.
  Cp932Table::Entry entry{};
  if (code < 0x80) {
    entry.utf8[0] = static_cast<char>(code);
    entry.flags = 1;
  } else if (code < 0x800) {
    entry.utf8[0] = static_cast<char>(0xC0 | code >> 6);
    entry.utf8[1] = static_cast<char>(0x80 | (code & 0x3F));
    entry.flags = 2;
  } else {
    // U+3042 gives E3 81 82. Sixteen bits never need a fourth byte.
    entry.utf8[0] = static_cast<char>(0xE0 | code >> 12);
    entry.utf8[1] = static_cast<char>(0x80 | (code >> 6 & 0x3F));
    entry.utf8[2] = static_cast<char>(0x80 | (code & 0x3F));
    entry.flags = 3;
  }
  return entry;
}

// Whether the hiragana and katakana of `single` and cp932_rows are in
// their Unicode order (see Cp932Table::kana_in_order).
bool kana_in_order(const Cp932Table::Entry* single) {
  constexpr unsigned hiragana = 0x82, katakana = 0x83;
  for (const unsigned lead : {hiragana, katakana}) {
    // A row_of of 0 means no row, and the subtraction below would wrap it to a huge index.
    if (!(single[lead].flags & Cp932Table::lead) || cp932_rows::row_of[lead] == 0)
      return false;
  }
  const unsigned hiragana_row = cp932_rows::row_of[hiragana] - 1u;
  const unsigned katakana_row = cp932_rows::row_of[katakana] - 1u;
  for (unsigned second = 0x9F; second <= 0xF1; ++second) {
    if (cp932_rows::rows[hiragana_row][second] != 0x3041 + (second - 0x9F) ||
        marked(cp932_rows::rows_not_reversible[hiragana_row], second))
      return false;
  }
  for (unsigned second = 0x40; second <= 0x96; ++second) {
    if (second == 0x7F)
      continue;
    // Second byte 0x7F is skipped, so the places after it move down by one: 0x7E gives U+30DF and
    // 0x80 gives U+30E0.
    if (cp932_rows::rows[katakana_row][second] != 0x30A1 + (second - 0x40 - (second > 0x7F)) ||
        marked(cp932_rows::rows_not_reversible[katakana_row], second))
      return false;
  }
  return true;
}

} // namespace

bool runs(VectorPath path) {
  switch (path) {
  case VectorPath::portable:
    return true;
  case VectorPath::sse2:
#if defined(__SSE2__)
    return true;
#else
    return false;
#endif
  case VectorPath::avx512:
#if defined(__x86_64__) && defined(__GNUC__)
    // All five features must be there; lacking one rules the path out.
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512vbmi2") &&
           __builtin_cpu_supports("bmi2");
#else
    return false;
#endif
  }
  return false;
}

VectorPath chosen_path() {
  // Worked out on the first call and kept, so a later change of the environment has no effect.
  static const VectorPath path = [] {
    const char* portable = std::getenv("ZUDEZUV_PORTABLE");
    if (portable != nullptr && std::strcmp(portable, "1") == 0)
      return VectorPath::portable;
    if (runs(VectorPath::avx512))
      return VectorPath::avx512;
    return runs(VectorPath::sse2) ? VectorPath::sse2 : VectorPath::portable;
  }();
  return path;
}

void open_table(Cp932Table& table, bool reversibility) {
  table.reversibility = reversibility;
  // Left unset (and so untouched memory) but for the lead bytes' rows.
  table.pairs.reset(new Cp932Table::Entry[256 * 256]);
  for (unsigned b = 0; b < 256; ++b) {
    Cp932Table::Entry& entry = table.single[b];
    entry = cp932_rows::single[b];
    if (reversibility && marked(cp932_rows::single_not_reversible, b))
      entry.flags |= Cp932Table::not_reversible;
    // Until the row is set, each of its pairs reads as no character.
    if (entry.flags & Cp932Table::lead)
      std::fill_n(&table.pairs[static_cast<std::size_t>(b) << 8], 256,
                  replacement_entry(Cp932Table::one_byte));
  }
  int ranges = 0;
  for (unsigned b = 0; b < 256; ++b) {
    if (!(table.single[b].flags & Cp932Table::lead))
      continue;
    // With lead bytes 0x81 to 0x9F and 0xE0 to 0xFC, 0x81 opens a range, 0x82 extends it, and 0xE0
    // opens the second because the last byte seen was 0x9F.
    if (ranges > 0 && table.lead_last[ranges - 1] == b - 1) {
      table.lead_last[ranges - 1] = static_cast<unsigned char>(b);
    } else if (ranges < 2) {
      table.lead_first[ranges] = table.lead_last[ranges] = static_cast<unsigned char>(b);
      ++ranges;
    } else {
      // A third range does not fit, so the ranges are given up altogether.
      ranges = -1;
      break;
    }
  }
  // Row 0 of the pairs (0 is no lead byte) repeats the single bytes, and
  // the pair CR LF is its LF, so that the block converter finds a byte and
  // a pair in one array. Without them the ranges are not used.
  constexpr std::size_t cr = 0x0D, lf = 0x0A;
  if (table.single[0].flags & Cp932Table::lead || table.single[cr].flags & Cp932Table::lead)
    ranges = -1;
  std::copy_n(table.single, 256, &table.pairs[0]);
  table.pairs[cr << 8 | lf] = table.single[lf];
  table.lead_ranges = ranges < 0 ? 0 : ranges;
  for (int r = 0; r < 2; ++r) {
    const int from = r < table.lead_ranges ? r : 0;
    std::fill_n(table.lead_vectors[r], 16, table.lead_first[from]);
    // A range from 0x81 to 0x9F has the width 0x1E, one less than its number of bytes.
    std::fill_n(table.lead_vectors[2 + r], 16,
                static_cast<unsigned char>(table.lead_last[from] - table.lead_first[from]));
  }
  table.path = chosen_path();
  table.ascii_plain = true;
  for (unsigned b = 0; b < 0x80; ++b) {
    const Cp932Table::Entry& entry = table.single[b];
    if (entry.flags != 1 || static_cast<unsigned char>(entry.utf8[0]) != b)
      table.ascii_plain = false;
  }
  // This check reads the constant rows, since the table's own pairs still hold placeholders here.
  table.kana_in_order = kana_in_order(table.single);
}

void fill_row(Cp932Table& table, unsigned char lead) {
  // `lead` must be a lead byte: for any other, row_of is 0 and the index wraps out of bounds.
  const unsigned row = cp932_rows::row_of[lead] - 1u;
  Cp932Table::Entry* pairs = &table.pairs[static_cast<std::size_t>(lead) << 8];
  for (unsigned second = 0; second < 256; ++second) {
    pairs[second] = pair_entry(cp932_rows::rows[row][second]);
    if (table.reversibility && marked(cp932_rows::rows_not_reversible[row], second))
      pairs[second].flags |= Cp932Table::not_reversible;
  }
  // Once this flag is cleared, pair() and fill_rows no longer fill the row again.
  table.single[lead].flags &= static_cast<std::uint8_t>(~Cp932Table::row_missing);
}

void fill_rows(Cp932Table& table) {
  for (unsigned b = 0; b < 256; ++b) {
    if (table.single[b].flags & Cp932Table::row_missing)
      fill_row(table, static_cast<unsigned char>(b));
  }
}

} // namespace zudezuv
