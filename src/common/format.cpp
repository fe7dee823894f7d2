/*
 * Formats integers and text as decimal or padded fields directly into an Output. Both integer
 * calls reduce to a magnitude and a sign for put_number, which reserves its whole field at once,
 * while text and spaces go through put.
 */
#include "common/format.h"

#include <cstring>

namespace zudezuv {
namespace {

// Writes the digits of `magnitude` with an optional minus sign, padded.
void put_number(Output& out, std::uint64_t magnitude, bool negative, int width, Pad pad) {
  // Twenty digits hold the largest 64-bit magnitude, 18446744073709551615.
  char digits[20];
  int n = 0;
  do {
    digits[sizeof digits - 1 - n++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  int length = n + (negative ? 1 : 0);
  int fill = width > length ? width - length : 0;
  // Must come before p is taken: it may flush, which resets out.used and can move out.buffer.
  make_room(out, static_cast<std::size_t>(fill + length));
  char* p = out.buffer + out.used;
  if (pad == Pad::right) {
    std::memset(p, ' ', static_cast<std::size_t>(fill));
    p += fill;
  }
  if (negative)
    *p++ = '-';
  // The sign is already written, so -5 in width 4 gives -005.
  if (pad == Pad::zero) {
    std::memset(p, '0', static_cast<std::size_t>(fill));
    p += fill;
  }
  std::memcpy(p, digits + sizeof digits - n, static_cast<std::size_t>(n));
  p += n;
  if (pad == Pad::left) {
    std::memset(p, ' ', static_cast<std::size_t>(fill));
    p += fill;
  }
  out.used = static_cast<std::size_t>(p - out.buffer);
}

} // namespace

void put_int(Output& out, std::int64_t value, int width, Pad pad) {
  // Negated as unsigned, since the lowest int64_t has no positive counterpart: it yields
  // 9223372036854775808.
  std::uint64_t magnitude =
      value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  put_number(out, magnitude, value < 0, width, pad);
}

void put_uint(Output& out, std::uint64_t value, int width, Pad pad) {
  put_number(out, value, false, width, pad);
}

void put_spaces(Output& out, int n) {
  static constexpr char spaces[] = "                                ";
  while (n > 0) {
    int k = n < 32 ? n : 32;
    put(out, std::string_view(spaces, static_cast<std::size_t>(k)));
    n -= k;
  }
}

void put_text(Output& out, std::string_view text, int width, Pad pad) {
  int fill = width > static_cast<int>(text.size()) ? width - static_cast<int>(text.size()) : 0;
  if (pad != Pad::left)
    put_spaces(out, fill);
  put(out, text);
  if (pad == Pad::left)
    put_spaces(out, fill);
}

std::string_view c_text(const char* buffer, std::size_t capacity) {
  // With no NUL within capacity, the view covers the whole buffer.
  return std::string_view(buffer, strnlen(buffer, capacity));
}

} // namespace zudezuv
