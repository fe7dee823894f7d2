// What an Output in UTF-8 form (see output.h) needs beside its buffer: the
// code page table, room for a piece of the buffer's UTF-8, and the last byte
// of the previous buffer when it may begin a character or a CR LF that the
// next one ends. Each buffer is converted in the listing's own thread as it
// is flushed, a piece at a time, each piece written as soon as it is
// converted: the room stays small, and a listing's memory is the same
// whatever its text converts to.
#pragma once

#include "encoding/text_decoding.h"

#include <cstddef>
#include <memory>

namespace zudezuv {

struct Utf8Form {
  // The bytes of a buffer converted at a time.
  static constexpr std::size_t piece = 16 * 1024;
  // No byte of code page 932 gives more than three bytes of UTF-8; before
  // the first piece go a byte held from the buffer before and the byte
  // that it joins; and the converter writes up to 64 bytes past what it
  // keeps (a block's last vector of UTF-8 stored whole, with AVX-512).
  static constexpr std::size_t converted_capacity = 3 * (2 + piece) + 64;

  Cp932Table table;
  std::unique_ptr<char[]> converted; // converted_capacity bytes, once use_utf8 has set it up
  bool holding = false;
  char held = 0;
};

// Converts the `n` bytes at `in` to UTF-8 at `to` (room for 3 * n + 64
// bytes, 3 more when `readable` is over `n`), each CR LF as LF, moves `to`
// past what it wrote, and returns how many bytes it took: all of them; all
// but the last when that one may begin a pair or a CR LF that the next
// bytes end and `final` is false; or, when `readable` (at least `n`) bytes
// at `in` may be read, one more than `n` where the last one began a pair
// with the next, both converted. Bytes up to `readable` are looked at: a
// piece of a buffer is converted with the rest of the buffer readable, so
// that its last bytes too go by blocks.
std::size_t convert_to_utf8(Cp932Table& table, const unsigned char* in, std::size_t n,
                            std::size_t readable, bool final, char*& to);

} // namespace zudezuv
