// Code page 932 as glibc's converter gives it, asked by the build: the
// definitions are written by make_cp932_rows.cpp. open_table and fill_row
// copy from here what a run meets.
#pragma once

#include "encoding/text_decoding.h"

#include <cstdint>

namespace zudezuv::cp932_rows {

// Each single byte's entry, as open_table sets it (each lead byte
// `row_missing`), without reversibility.
extern const Cp932Table::Entry single[256];
// For each byte, 1 + the index of its row in `rows` when it is a lead byte,
// else 0.
extern const std::uint8_t row_of[256];
// The pairs of each lead byte, by their second byte: the character each
// gives, or 0 for a pair that is no character (the entry of
// replacement_entry(one_byte)). Every character of a pair is one of the
// Basic Multilingual Plane, and is not NUL.
extern const std::uint16_t rows[][256];
// Bit b % 8 of byte b / 8 set where the entry of `single[b]`, or of
// `rows[r][b]`, is a character whose UTF-8 does not encode back through the
// converter to its own bytes.
extern const std::uint8_t single_not_reversible[32];
extern const std::uint8_t rows_not_reversible[][32];

} // namespace zudezuv::cp932_rows
