/*
 * Writes padded numbers and texts as a series of put calls, so that a fill of any width works.
 */
#include "format/format.h"

namespace zudezuv {
namespace format_detail {
namespace {

void put_run(Output& out, const char* run, int n) {
  while (n > 0) {
    // `spaces` and `zeros` hold 32 characters, so a fill of 70 goes out as 32, 32 and 6.
    const int k = n < short_fill ? n : short_fill;
    put(out, std::string_view(run, static_cast<std::size_t>(k)));
    n -= k;
  }
}

} // namespace

void put_number_wide(Output& out, std::uint64_t magnitude, bool negative, int fill, Pad pad) {
  if (pad == Pad::right)
    put_run(out, spaces, fill);
  if (negative)
    put(out, '-');
  if (pad == Pad::zero)
    put_run(out, zeros, fill);
  // The largest 64-bit magnitude has 20 digits; the sign is put separately.
  char digits[20];
  const int count = digit_count(magnitude);
  digits_ending_at(digits + count, magnitude);
  put(out, std::string_view(digits, static_cast<std::size_t>(count)));
  if (pad == Pad::left)
    put_run(out, spaces, fill);
}

void put_text_slow(Output& out, std::string_view text, int fill, Pad pad) {
  if (pad != Pad::left)
    put_run(out, spaces, fill);
  if (!text.empty())
    put(out, text);
  if (pad == Pad::left)
    put_run(out, spaces, fill);
}

} // namespace format_detail

} // namespace zudezuv
