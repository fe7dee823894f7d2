// The C library's own converter for code page 932, glibc's "CP932" (not
// "SHIFT_JIS", which reads 0x5C as a yen sign, 0x7E as an overline and
// 0x8160 as another wave dash), and the table of code page 932 asked of it.
//
// The programs do not open it: they take the table that the build asked of
// it (see make_cp932_rows.cpp), which costs them none of the memory that
// loading the converter's module takes. The tests read texts through it,
// as the reference that the table-driven conversions are checked against,
// and check the built table against it.
#pragma once

#include "encoding/text_decoding.h"

#include <iconv.h>
#include <vector>

namespace zudezuv {

// One iconv converter from a character set to UTF-8, closed when it goes out
// of scope.
struct Decoder {
  iconv_t cd = reinterpret_cast<iconv_t>(-1);

  Decoder() = default;
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;
  ~Decoder();
};

// Opens `decoder` from the character set `from` ("CP932"). Throws
// std::system_error when the C library has no such converter, and
// std::bad_alloc when memory is lacking to load it.
void open_decoder(Decoder& decoder, const char* from);

// Code page 932 as the converter gives it, in the entries of Cp932Table:
// `single` as open_table sets it (each lead byte still `row_missing`), and
// every row of pairs of a lead byte, [lead << 8 | second], as fill_row sets
// it; the other rows are left empty.
struct AskedCp932 {
  Cp932Table::Entry single[256];
  std::vector<Cp932Table::Entry> pairs = std::vector<Cp932Table::Entry>(256 * 256);
};

// Asks the converter for every single byte and every pair of a lead byte.
// With `reversibility`, each character is also encoded back from UTF-8 and
// marked `not_reversible` where it does not come back as its own bytes.
// Throws as open_decoder does.
void ask_cp932(AskedCp932& asked, bool reversibility);

} // namespace zudezuv
