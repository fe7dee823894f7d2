// printf-style conversions written straight into an Output. Each listing
// line is built from these, so the widths, fills and signedness of its
// format string are kept exactly while no format string is parsed at run
// time; line_format.h writes a whole line from its format with them.
//
// They run for every field of every record, so they come in two forms:
//   put_int, put_uint, put_text, put_field, put_spaces: one conversion,
//     any width, with the room it needs checked for on each call;
//   write_int, write_uint, write_field, write_text, write_pair,
//     write_bytes (and write_char and write_line_end of output.h): one
//     conversion with a width of at most short_fill, written through a
//     Cursor into room reserved for the whole line at once (its Room, worked
//     out from the line's format), so that a line of many fields pays for
//     one check of the buffer.
// Both lay down fills as fixed-size copies of a run of spaces or zeros and
// copy a counted field's whole slot, then keep only the bytes that belong to
// the conversion; the bytes written past them are overwritten or never
// output. Line feeds inside a text leave as the output's line end.
#pragma once

#include "common/byte_scan.h"
#include "common/counted_field.h"
#include "output/output.h"

#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace zudezuv {

enum class Pad {
  right, // %Nd, %Ns: spaces before
  left,  // %-Nd, %-Ns: spaces after
  zero,  // %0Nd: zeros after the sign
};

namespace format_detail {

// The widest fill written as one fixed-size copy.
inline constexpr int short_fill = 32;
inline constexpr char spaces[short_fill + 1] = "                                ";
inline constexpr char zeros[short_fill + 1] = "00000000000000000000000000000000";

inline constexpr char digit_pairs[] = "00010203040506070809"
                                      "10111213141516171819"
                                      "20212223242526272829"
                                      "30313233343536373839"
                                      "40414243444546474849"
                                      "50515253545556575859"
                                      "60616263646566676869"
                                      "70717273747576777879"
                                      "80818283848586878889"
                                      "90919293949596979899";

// 10^0 to 10^19.
inline constexpr std::uint64_t powers_of_ten[] = {
    1u,
    10u,
    100u,
    1000u,
    10000u,
    100000u,
    1000000u,
    10000000u,
    100000000u,
    1000000000u,
    10000000000u,
    100000000000u,
    1000000000000u,
    10000000000000u,
    100000000000000u,
    1000000000000000u,
    10000000000000000u,
    100000000000000000u,
    1000000000000000000u,
    10000000000000000000u,
};

// The number of decimal digits of `value`, without a branch: the bit
// length gives the count or one more, and one comparison settles which.
inline int digit_count(std::uint64_t value) {
  // 1233 / 4096 is just above log10(2): the guess is the count or one more.
  // 0 is taken as 1, which has as many digits.
  value |= 1;
  const int guess = ((64 - __builtin_clzll(value)) * 1233 >> 12) + 1;
  return guess - (value < powers_of_ten[guess - 1] ? 1 : 0);
}

// Writes the digits of `value` so that they end just before `end`. They are
// written in place, two at a time: building them elsewhere and copying them
// over costs more, as the copy has to wait for the narrow writes before it.
// Values that fit 32 bits (nearly all) divide in 32-bit arithmetic.
template <typename Unsigned>
inline void digit_pairs_ending_at(char* end, Unsigned value) {
  while (value >= 100) {
    end -= 2;
    std::memcpy(end, digit_pairs + 2 * (value % 100), 2);
    value /= 100;
  }
  if (value >= 10)
    std::memcpy(end - 2, digit_pairs + 2 * value, 2);
  else
    end[-1] = static_cast<char>('0' + value);
}

inline void digits_ending_at(char* end, std::uint64_t value) {
  if (value <= 0xFFFFFFFFu)
    digit_pairs_ending_at(end, static_cast<std::uint32_t>(value));
  else
    digit_pairs_ending_at(end, value);
}

inline constexpr std::uint64_t zero_bytes = 0x3030303030303030u;  // eight '0'
inline constexpr std::uint64_t space_bytes = 0x2020202020202020u; // eight ' '

// The eight decimal digits of `value` (below 10^8), leading zeros
// included, as the bytes of a word with the first digit in its lowest byte.
// A value of four digits or fewer (the counts and numbers of most fields)
// is two pairs from the table; a longer one is split in halves of four
// digits, each half into pairs and each pair into digits, every lane of the
// word at once (each step's multiply-and-shift is an exact division for the
// lane's range, and no lane carries into the next).
inline std::uint64_t eight_digits(std::uint32_t value) {
  static_assert(std::endian::native == std::endian::little, "digits are laid low byte first");
  if (value < 10000) {
    const std::uint32_t high = value * 5243 >> 19, low = value - high * 100;
    std::uint16_t high_pair, low_pair;
    std::memcpy(&high_pair, digit_pairs + 2 * high, 2);
    std::memcpy(&low_pair, digit_pairs + 2 * low, 2);
    return 0x30303030u | std::uint64_t{high_pair} << 32 | std::uint64_t{low_pair} << 48;
  }
  const std::uint64_t halves = value / 10000 | std::uint64_t{value % 10000} << 32;
  const std::uint64_t hundreds = (halves * 5243 >> 19) & 0x0000007F0000007Fu;
  const std::uint64_t pairs = hundreds | (halves - hundreds * 100) << 16;
  const std::uint64_t tens = (pairs * 103 >> 10) & 0x000F000F000F000Fu;
  const std::uint64_t digits = tens | (pairs - tens * 10) << 8;
  return digits | zero_bytes;
}

// The `length` digits in the low bytes of `word` with the zeros before the
// first significant digit as spaces ('0' is 0x30, ' ' is 0x20); the last
// digit always counts, so 0 stays "0".
inline std::uint64_t blank_leading_zeros(std::uint64_t word, int length) {
  const std::uint64_t significant = (word ^ zero_bytes) | std::uint64_t{1} << (8 * length - 8);
  const std::uint64_t lead = (std::uint64_t{1} << (std::countr_zero(significant) & ~7)) - 1;
  return word ^ (lead & 0x1010101010101010u);
}

// The columns a field of `length` bytes leaves to fill in `width`.
inline int fill_for(int width, std::size_t length) {
  const std::size_t columns = width > 0 ? static_cast<std::size_t>(width) : 0;
  return length < columns ? static_cast<int>(columns - length) : 0;
}

// Slow paths of the put_ forms: a fill wider than short_fill, or a text too
// long to reserve room for.
void put_number_wide(Output& out, std::uint64_t magnitude, bool negative, int fill, Pad pad);
void put_text_slow(Output& out, std::string_view text, int fill, Pad pad);

} // namespace format_detail

// The room a line needs in the output's buffer (see begin_write), worked
// out from what each of its conversions may write: `kept`, the most bytes
// it leaves, and `overhang`, how far past them its fixed-size copies (a fill
// of short_fill spaces, a counted field's whole slot) may reach before the
// next conversion writes over them.
struct Room {
  std::size_t kept = 0;
  std::size_t overhang = 0;

  constexpr std::size_t bytes() const { return kept + overhang; }
};

constexpr Room operator+(Room a, Room b) {
  return {a.kept + b.kept, a.overhang > b.overhang ? a.overhang : b.overhang};
}

// The room of whichever of two lines is written.
constexpr Room either(Room a, Room b) {
  return {a.kept > b.kept ? a.kept : b.kept, a.overhang > b.overhang ? a.overhang : b.overhang};
}

// The room of each conversion of a line (see format_room and line_room in
// line_format.h, which add them up from a line's format):
//   literal bytes, none a line feed, as they are;
//   a line end, or a %c (which may be a line feed), two bytes;
//   a %d or %u of width `width`: the sign and 20 digits, the fill laid down
//     as short_fill bytes;
//   a %s of width `width` of a text of at most `longest` bytes: each byte a
//     line feed, the fill, and the whole slot copied.
constexpr Room literal_room(std::size_t length) {
  return {length, 0};
}

inline constexpr Room line_end_room{2, 0};

constexpr Room number_room(std::size_t width) {
  return {width > 21 ? width : 21, format_detail::short_fill};
}

constexpr Room text_room(std::size_t width, std::size_t longest) {
  using format_detail::short_fill;
  return {(width > longest ? width : longest) + longest,
          longest + 1 > short_fill ? longest + 1 : short_fill};
}

template <Room R>
inline Cursor begin_write(Output& out) {
  return begin_write<R.bytes()>(out);
}

// %d or %u (`negative` gives the sign) with a width of at most short_fill.
inline void write_number(Cursor& c, std::uint64_t magnitude, bool negative, int width, Pad pad) {
  using namespace format_detail;
  assert(width <= short_fill);
  if (width == 2 && pad == Pad::zero && !negative && magnitude < 100) { // %02d: dates, times
    check_room(c, 2);
    std::memcpy(c.p, digit_pairs + 2 * magnitude, 2);
    c.p += 2;
    return;
  }
  if (!negative && magnitude < 100000000 && width <= 8) {
    // The whole conversion fits one word: its digits, shifted to their
    // place, with the fill laid over the bytes before or after them. When
    // the digits fit the width, as they nearly always do, the conversion is
    // `width` bytes, a constant where the width is one, so the place of the
    // next conversion waits on nothing here.
    const bool fits = width >= 1 && magnitude < powers_of_ten[width];
    const int length = fits ? width : digit_count(magnitude);
    std::uint64_t word = eight_digits(static_cast<std::uint32_t>(magnitude));
    if (pad == Pad::left) {
      const int count = digit_count(magnitude);
      word >>= 8 * (8 - count);
      word |= space_bytes & (~std::uint64_t{0} << (8 * count - 8) << 8);
    } else {
      word >>= 8 * (8 - length);
      if (pad == Pad::right)
        word = blank_leading_zeros(word, length);
    }
    check_room(c, 8);
    std::memcpy(c.p, &word, 8);
    c.p += length;
    return;
  }
  const int count = digit_count(magnitude);
  const int fill = fill_for(width, static_cast<std::size_t>(count + (negative ? 1 : 0)));
  char* p = c.p;
  if (pad == Pad::right) {
    check_room(c, p, short_fill);
    std::memcpy(p, spaces, short_fill);
    p += fill;
  }
  if (negative) {
    check_room(c, p, 1);
    *p++ = '-';
  }
  if (pad == Pad::zero) {
    check_room(c, p, short_fill);
    std::memcpy(p, zeros, short_fill);
    p += fill;
  }
  check_room(c, p, static_cast<std::size_t>(count));
  p += count;
  digits_ending_at(p, magnitude);
  if (pad == Pad::left) {
    check_room(c, p, short_fill);
    std::memcpy(p, spaces, short_fill);
    p += fill;
  }
  c.p = p;
}

// %d with a width of at most short_fill.
inline void write_int(Cursor& c, std::int64_t value, int width = 0, Pad pad = Pad::right) {
  const std::uint64_t magnitude =
      value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  write_number(c, magnitude, value < 0, width, pad);
}

// %u with a width of at most short_fill.
inline void write_uint(Cursor& c, std::uint64_t value, int width = 0, Pad pad = Pad::right) {
  write_number(c, value, false, width, pad);
}

namespace format_detail {

// The %s of a field's text, the `length` bytes at `bytes`: when `plain` (no
// line feed among them) copied as `Copy` bytes, all of which may be read,
// of which only the text is kept; otherwise byte by byte.
template <std::size_t Copy>
inline void write_field_text(Cursor& c, const char* bytes, std::size_t length, bool plain,
                             int width, Pad pad) {
  assert(width <= short_fill);
  char* p = c.p;
  if (pad != Pad::left) {
    check_room(c, p, short_fill);
    std::memcpy(p, spaces, short_fill);
    p += fill_for(width, length);
  }
  if (plain) {
    check_room(c, p, Copy);
    std::memcpy(p, bytes, Copy);
    p += length;
  } else {
    c.p = p;
    copy_translated(c, bytes, length);
    p = c.p;
  }
  if (pad == Pad::left) {
    check_room(c, p, short_fill);
    std::memcpy(p, spaces, short_fill);
    p += fill_for(width, length);
  }
  c.p = p;
}

} // namespace format_detail

// %s with a width of at most short_fill of a decoded counted field: its
// bytes up to the first NUL, found with one inline scan of the whole slot
// (a decoded field has a NUL after its stored bytes, and every byte of the
// slot set) and, when no line feed comes first, copied as the whole slot.
template <std::size_t Slot>
inline void write_field(Cursor& c, const CountedText<Slot>& field, int width = 0,
                        Pad pad = Pad::right) {
  const std::size_t found = find_nul_or_lf_in_slot<Slot>(field.bytes);
  const bool plain = found <= Slot && field.bytes[found] == '\0';
  const std::size_t length = plain ? found : field.text().size();
  format_detail::write_field_text<Slot + 1>(c, field.bytes, length, plain, width, pad);
}

// %s with a width of at most short_fill of a counted field where it lies in
// its record: its bytes up to the first NUL, found with one inline scan of
// the slot and, when no line feed comes first, copied as the whole slot.
template <std::size_t Slot>
inline void write_field(Cursor& c, const CountedSlot<Slot>& field, int width = 0,
                        Pad pad = Pad::right) {
  const std::size_t found = find_nul_or_lf_in_count<Slot>(field.bytes, field.stored);
  const bool plain = found == field.stored || field.bytes[found] == '\0';
  const std::size_t length = plain ? found : field.text().size();
  format_detail::write_field_text<Slot>(c, field.bytes, length, plain, width, pad);
}

// %02d of a value from 0 to 99 (a field of a packed date or time): its two
// digits, with no width or sign to look at.
inline void write_pair(Cursor& c, unsigned value) {
  assert(value < 100);
  check_room(c, 2);
  std::memcpy(c.p, format_detail::digit_pairs + 2 * value, 2);
  c.p += 2;
}

// Bytes that hold no line feed, as they are: the literal parts of a format.
inline void write_bytes(Cursor& c, std::string_view bytes) {
  check_room(c, bytes.size());
  if (!bytes.empty())
    std::memcpy(c.p, bytes.data(), bytes.size());
  c.p += bytes.size();
}

namespace format_detail {

// `text`, which holds no line feed, with `fill` (at most short_fill) spaces
// before it or, with Pad::left, after it.
inline void write_padded(Cursor& c, std::string_view text, int fill, Pad pad) {
  if (pad != Pad::left) {
    check_room(c, short_fill);
    std::memcpy(c.p, spaces, short_fill);
    c.p += fill;
  }
  write_bytes(c, text);
  if (pad == Pad::left) {
    check_room(c, short_fill);
    std::memcpy(c.p, spaces, short_fill);
    c.p += fill;
  }
}

} // namespace format_detail

// %s with a width of at most short_fill of a text that holds no line feed
// (a fixed text of the listing's own); it needs text.size() + short_fill of
// room.
inline void write_text(Cursor& c, std::string_view text, int width, Pad pad = Pad::right) {
  assert(width <= format_detail::short_fill);
  format_detail::write_padded(c, text, format_detail::fill_for(width, text.size()), pad);
}

// %d with a width: the decimal value, padded to `width` columns as `pad` says.
inline void put_int(Output& out, std::int64_t value, int width = 0, Pad pad = Pad::right) {
  const std::uint64_t magnitude =
      value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  if (width > format_detail::short_fill) {
    const auto count =
        static_cast<std::size_t>(format_detail::digit_count(magnitude)) + (value < 0);
    format_detail::put_number_wide(out, magnitude, value < 0, format_detail::fill_for(width, count),
                                   pad);
    return;
  }
  Cursor c = begin_write<number_room(format_detail::short_fill)>(out);
  write_number(c, magnitude, value < 0, width, pad);
  end_write(out, c);
}

// %u with a width.
inline void put_uint(Output& out, std::uint64_t value, int width = 0, Pad pad = Pad::right) {
  if (width > format_detail::short_fill) {
    const auto count = static_cast<std::size_t>(format_detail::digit_count(value));
    format_detail::put_number_wide(out, value, false, format_detail::fill_for(width, count), pad);
    return;
  }
  Cursor c = begin_write<number_room(format_detail::short_fill)>(out);
  write_number(c, value, false, width, pad);
  end_write(out, c);
}

// %s with a width: `text` padded with spaces to `width` columns (Pad::zero
// is taken as Pad::right, as printf does for %s). A longer text is written
// whole. Callers pass the text up to its NUL, as %s would read it.
inline void put_text(Output& out, std::string_view text, int width, Pad pad = Pad::right) {
  using namespace format_detail;
  const int fill = fill_for(width, text.size());
  constexpr std::size_t short_text = 1024;
  if (fill <= short_fill && text.size() <= short_text &&
      (text.empty() || std::memchr(text.data(), '\n', text.size()) == nullptr)) {
    Cursor c = begin_write<text_room(short_fill, short_text)>(out);
    write_padded(c, text, fill, pad);
    end_write(out, c);
    return;
  }
  put_text_slow(out, text, fill, pad);
}

// %s with a width of a counted field, a CountedText or a CountedSlot:
// exactly what put_text(out, field.text(), width, pad) writes.
template <typename Counted>
inline void put_field(Output& out, const Counted& field, int width = 0, Pad pad = Pad::right) {
  if (width > format_detail::short_fill) {
    put_text(out, field.text(), width, pad);
    return;
  }
  Cursor c = begin_write<text_room(format_detail::short_fill, Counted::slot)>(out);
  write_field(c, field, width, pad);
  end_write(out, c);
}

// Writes `n` spaces.
inline void put_spaces(Output& out, int n) {
  using namespace format_detail;
  if (n > short_fill) {
    put_text_slow(out, std::string_view(), n, Pad::right);
    return;
  }
  Cursor c = begin_write<short_fill>(out);
  check_room(c, short_fill);
  std::memcpy(c.p, spaces, short_fill);
  c.p += n > 0 ? n : 0;
  end_write(out, c);
}

} // namespace zudezuv
