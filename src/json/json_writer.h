// The writer of the export's JSON: objects of keys and values laid down in
// the output's buffer as they are read, with no document built. It writes
// what the export has always written: no spaces, and strings escaped as
// json_escape.h says. Runs of bytes that need no escape are found eight
// at a time and copied whole: nearly all of the export's text is such a
// run.
#pragma once

#include "encoding/text_decoding.h"
#include "format/format.h"
#include "output/output.h"

#include "json/json_escape.h"
#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace zudezuv::json {

// Writes `value` in decimal at `d` (room for 20 bytes) and returns its end.
// A value below 10^8 (nearly all: counts, offsets, sizes) is made as one
// word of eight digits, its leading zeros shifted out, and stored at once.
inline char* number_into(char* d, std::uint64_t value) {
  const int n = format_detail::digit_count(value);
  if (value < 100000000) {
    const std::uint64_t word =
        format_detail::eight_digits(static_cast<std::uint32_t>(value)) >> (8 * (8 - n));
    std::memcpy(d, &word, sizeof word);
    return d + n;
  }
  format_detail::digits_ending_at(d + n, value);
  return d + n;
}

// The same with its sign (21 bytes).
inline char* number_into(char* d, std::int64_t value) {
  if (value >= 0)
    return number_into(d, static_cast<std::uint64_t>(value));
  *d++ = '-';
  return number_into(d, static_cast<std::uint64_t>(0) - static_cast<std::uint64_t>(value));
}

// The widest number_into.
inline constexpr std::size_t number_room = 21;

// Writes the lowercase hex of the `n` bytes at `s` at `d` (2 * n bytes) and
// returns its end, the portable way: each byte's two digits looked up at
// once.
inline char* hex_into(char* d, const char* s, std::size_t n) {
  static constexpr auto digits = [] {
    std::array<std::array<char, 2>, 256> pairs{};
    constexpr char hex[] = "0123456789abcdef";
    for (std::size_t b = 0; b < 256; ++b)
      pairs[b] = {hex[b >> 4], hex[b & 0xF]};
    return pairs;
  }();
  for (std::size_t i = 0; i < n; ++i) {
    std::memcpy(d, digits[static_cast<unsigned char>(s[i])].data(), 2);
    d += 2;
  }
  return d;
}

// hex_into sixteen bytes at a time with SSE2, each nibble made a digit or a
// letter by adding '0' and, past 9, the distance from '9' + 1 to 'a'; the
// last bytes, fewer than sixteen, as hex_into.
char* hex_into_sse2(char* d, const char* s, std::size_t n);

// hex_into 64 bytes at a time with AVX-512, each nibble's digit looked up
// with a byte shuffle; the last bytes, fewer than 64, as hex_into_sse2.
char* hex_into_avx512(char* d, const char* s, std::size_t n);

// hex_into the fastest way that `path` goes (see VectorPath): with vectors
// for 128 bytes or more (a text's, a description's), where they make it at
// least twice as fast as the portable way; a few bytes (a field's) the
// portable way, which is then nearly as fast.
inline char* hex_into(char* d, const char* s, std::size_t n, VectorPath path) {
  if (n < 128 || path == VectorPath::portable)
    return hex_into(d, s, n);
  return path == VectorPath::avx512 ? hex_into_avx512(d, s, n) : hex_into_sse2(d, s, n);
}

// `true` or `false` at `d` (5 bytes); returns its end.
inline char* bool_into(char* d, bool value) {
  std::memcpy(d, value ? "true" : "false", 5);
  return d + (value ? 4 : 5);
}

// `null` at `d` (4 bytes).
inline char* null_into(char* d) {
  std::memcpy(d, "null", 4);
  return d + 4;
}

// Writes objects straight into an Output's buffer, through the room the
// output layer hands out (begin_write): each write asks for the most it may
// take, writes there and hands its cursor back (end_write), so a record is
// never built elsewhere and copied, and a debug build checks each write
// against its room. A record may so end in a later buffer than it began in,
// and a value longer than one room is written in pieces. Each key is
// preceded by the comma that separates it from the member before it, and
// followed by its colon, so a value is written as it is, with nothing
// before it. The only line feed written is the one that ends a record.
class Writer {
public:
  // `hex_path`: the way hex_content makes hex (see hex_into).
  explicit Writer(Output& out, VectorPath hex_path = VectorPath::portable)
      : out_(&out), hex_path_(hex_path) {}

  // The most one write asks for: a fixed value (a number, a date's object)
  // or a short text whole. Longer ones go in pieces.
  static constexpr std::size_t max_room = Output::capacity / 4;

  // Room for `n` bytes (at most the buffer's capacity) in the output's
  // buffer. The write then hands the cursor back to value_end.
  Cursor value_room(std::size_t n) { return begin_write(*out_, n); }
  void value_end(const Cursor& c) { end_write(*out_, c); }

  // `name` written as a key, and room for `n` bytes of its value after it,
  // where the cursor is left. `name` is one of the export's own keys, which
  // hold no byte to escape, and so is copied as it is.
  Cursor key_room(std::string_view name, std::size_t n) {
    assert(find_json_escape(name.data(), name.size()) == name.size());
    Cursor c = value_room(name.size() + 4 + n);
    check_room(c, name.size() + 4);
    char* d = c.p;
    *d = ',';
    // Only the first key of a nested object has no comma before it: a
    // record's own members always follow its "record" member.
    if (first_) [[unlikely]]
      first_ = false;
    else
      ++d;
    *d++ = '"';
    std::memcpy(d, name.data(), name.size());
    d += name.size();
    *d++ = '"';
    *d++ = ':';
    c.p = d;
    return c;
  }
  void key(std::string_view name) { value_end(key_room(name, 0)); }

  // A value of at most `n` bytes, written at once by `fill(d)`, which
  // returns its end; member writes it after `name` as its key, in the same
  // room.
  template <typename Fill>
  void value(std::size_t n, Fill fill) {
    Cursor c = value_room(n);
    c.p = fill(c.p);
    value_end(c);
  }
  template <typename Fill>
  void member(std::string_view name, std::size_t n, Fill fill) {
    Cursor c = key_room(name, n);
    c.p = fill(c.p);
    value_end(c);
  }

  // `{"record":"kind"`, the start of a record's object; `kind` is one of
  // the export's own names, like its keys.
  void begin_record(std::string_view kind) {
    assert(find_json_escape(kind.data(), kind.size()) == kind.size());
    static constexpr std::string_view head = "{\"record\":\"";
    Cursor c = value_room(head.size() + kind.size() + 1);
    write_bytes(c, head);
    write_bytes(c, kind);
    write_bytes(c, "\"");
    value_end(c);
    first_ = false;
  }

  // `}` and the line end: the end of a record.
  void end_record() {
    Cursor c = value_room(3);
    write_bytes(c, "}");
    write_line_end(c);
    value_end(c);
    first_ = false;
  }

  void start_object() {
    raw("{");
    first_ = true;
  }
  void end_object() {
    raw("}");
    first_ = false;
  }

  // An array, each of its values (or objects, or arrays) begun with
  // element(), which writes the comma before all but the first. Arrays nest
  // a few deep.
  void start_array() {
    assert(arrays_ < max_arrays);
    raw("[");
    first_element_[arrays_++] = true;
  }
  void element() {
    assert(arrays_ > 0);
    if (!first_element_[arrays_ - 1])
      raw(",");
    first_element_[arrays_ - 1] = false;
  }
  void end_array() {
    assert(arrays_ > 0);
    --arrays_;
    raw("]");
    first_ = false;
  }

  void string(std::string_view text) {
    if (escaped_room(text.size()) + 2 <= max_room) {
      value(escaped_room(text.size()) + 2, [&](char* d) {
        *d++ = '"';
        d = escape_into(d, text.data(), text.size());
        *d++ = '"';
        return d;
      });
      return;
    }
    raw("\"");
    string_content(text);
    raw("\"");
  }

  // The escaped form of `text`, without quotes: a string's content, or a
  // piece of one. As much is escaped at a time as the buffer has room for.
  void string_content(std::string_view text) {
    in_pieces(text, escaped_room(1),
              [](char* d, const char* s, std::size_t n) { return escape_into(d, s, n); });
  }

  // The lowercase hex of `bytes`, without quotes, written as string_content
  // writes.
  void hex_content(std::string_view bytes) {
    in_pieces(bytes, 2, [this](char* d, const char* s, std::size_t n) {
      return hex_into(d, s, n, hex_path_);
    });
  }

  void number(std::uint64_t v) {
    value(number_room, [v](char* d) { return number_into(d, v); });
  }
  void number(std::int64_t v) {
    value(number_room, [v](char* d) { return number_into(d, v); });
  }
  void boolean(bool v) {
    value(5, [v](char* d) { return bool_into(d, v); });
  }
  void null() { value(4, null_into); }

  // Bytes that are already JSON (and hold no line feed), written as they
  // are.
  void raw(std::string_view json) { put(*out_, json); }

private:
  // A piece of a long value shorter than this is not begun at the end of a
  // buffer: the buffer is written out first.
  static constexpr std::size_t min_piece = 256;

  // Writes `bytes` through `write(d, s, n)`, which writes the n bytes at s
  // at d in at most `room` bytes for each of them, in pieces that fit the
  // buffer.
  template <typename Write>
  void in_pieces(std::string_view bytes, std::size_t room, Write write) {
    const char* s = bytes.data();
    std::size_t n = bytes.size();
    while (n > 0) {
      std::size_t fits = room_left(*out_) / room;
      if (fits < min_piece && fits < n) {
        flush(*out_);
        fits = room_left(*out_) / room;
      }
      const std::size_t k = n < fits ? n : fits;
      value(k * room, [&](char* d) { return write(d, s, k); });
      s += k;
      n -= k;
    }
  }

  static constexpr int max_arrays = 4;

  Output* out_;
  VectorPath hex_path_;
  bool first_ = true; // no member has been written in the open object
  bool first_element_[max_arrays] = {};
  int arrays_ = 0; // the arrays open
};

} // namespace zudezuv::json
