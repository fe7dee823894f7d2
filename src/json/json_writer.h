// The writer of the export's JSON: objects of keys and values laid down in
// the output's buffer as they are read, with no document built. It writes what the
// export has always written: no spaces, and strings escaped as `\"`, `\\`,
// `\b`, `\t`, `\n`, `\f`, `\r` and `\u00XX` (uppercase hex) for the other
// bytes below 0x20, every other byte (0x7F and UTF-8 included) as it is.
// Runs of bytes that need no escape are found sixteen at a time and copied
// whole: nearly all of the export's text is such a run.
#pragma once

#include "format/format.h"
#include "output/output.h"

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zudezuv::json {

// The position of the first of the `n` bytes at `p` that a JSON string
// escapes, or n when there is none.
inline std::size_t find_json_escape(const char* p, std::size_t n) {
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i backslash = _mm_set1_epi8('\\');
  const __m128i below_space = _mm_set1_epi8(0x1F);
  for (; i + 16 <= n; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    // A byte is below 0x20 when subtracting 0x1F with saturation leaves 0.
    const __m128i control = _mm_cmpeq_epi8(_mm_subs_epu8(v, below_space), _mm_setzero_si128());
    const __m128i hits =
        _mm_or_si128(control, _mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, backslash)));
    if (const auto mask = static_cast<unsigned>(_mm_movemask_epi8(hits)); mask != 0)
      return i + static_cast<std::size_t>(__builtin_ctz(mask));
  }
#endif
  for (; i < n; ++i) {
    const auto c = static_cast<unsigned char>(p[i]);
    if (c < 0x20 || c == '"' || c == '\\')
      return i;
  }
  return n;
}

// The most room the escaped form of `n` bytes takes: `\u00XX` for each.
constexpr std::size_t escaped_room(std::size_t n) {
  return 6 * n;
}

// Writes the escaped form of the `n` bytes at `s` at `d` (escaped_room(n)
// bytes) and returns its end.
inline char* escape_into(char* d, const char* s, std::size_t n) {
  static constexpr char hex[] = "0123456789ABCDEF";
  while (true) {
    const std::size_t run = find_json_escape(s, n);
    if (run == n) {
      if (n > 0) // `s` may be null then
        std::memcpy(d, s, n);
      return d + n;
    }
    std::memcpy(d, s, run);
    d += run;
    const auto c = static_cast<unsigned char>(s[run]);
    s += run + 1;
    n -= run + 1;
    *d++ = '\\';
    switch (c) {
    case '"':
    case '\\':
      *d++ = static_cast<char>(c);
      break;
    case '\b':
      *d++ = 'b';
      break;
    case '\t':
      *d++ = 't';
      break;
    case '\n':
      *d++ = 'n';
      break;
    case '\f':
      *d++ = 'f';
      break;
    case '\r':
      *d++ = 'r';
      break;
    default:
      std::memcpy(d, "u00", 3);
      d[3] = hex[c >> 4];
      d[4] = hex[c & 0xF];
      d += 5;
    }
  }
}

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

// Writes objects straight into an Output's buffer, through the room the
// output layer hands out (begin_write): each write asks for the most it may
// take, writes there and says where it ended, so a record is never built
// elsewhere and copied. A record may so end in a later buffer than it began
// in, and a value longer than one room is written in pieces. Each key is
// preceded by the comma that separates it from the member before it, and
// followed by its colon, so a value is written as it is, with nothing
// before it. The only line feed written is the one that ends a record.
class Writer {
public:
  explicit Writer(Output& out) : out_(&out) {}

  // The most one write asks for: a fixed value (a number, a date's object)
  // or a short text whole. Longer ones go in pieces.
  static constexpr std::size_t max_room = Output::capacity / 4;

  // Room for `n` bytes (at most max_room) in the output's buffer; returns
  // where they go. The write then says where it ended with value_end.
  char* value_room(std::size_t n) {
    assert(n <= max_room);
    return begin_write(*out_, n).p;
  }
  void value_end(const char* end) { out_->used = static_cast<std::size_t>(end - out_->buffer); }

  // `name` written as a key, and room for `n` bytes of its value after it:
  // returns where the value goes. `name` is one of the export's own keys,
  // which hold no byte to escape, and so is copied as it is.
  char* key_room(std::string_view name, std::size_t n) {
    assert(find_json_escape(name.data(), name.size()) == name.size());
    char* d = value_room(name.size() + 4 + n);
    *d = ',';
    d += first_ ? 0 : 1;
    first_ = false;
    *d++ = '"';
    std::memcpy(d, name.data(), name.size());
    d += name.size();
    *d++ = '"';
    *d++ = ':';
    return d;
  }
  void key(std::string_view name) { value_end(key_room(name, 0)); }

  // `{"record":"kind"`, the start of a record's object; `kind` is one of
  // the export's own names, like its keys.
  void begin_record(std::string_view kind) {
    assert(find_json_escape(kind.data(), kind.size()) == kind.size());
    static constexpr std::string_view head = "{\"record\":\"";
    char* d = value_room(head.size() + kind.size() + 1);
    std::memcpy(d, head.data(), head.size());
    d += head.size();
    std::memcpy(d, kind.data(), kind.size());
    d += kind.size();
    *d++ = '"';
    value_end(d);
    first_ = false;
  }

  // `}` and the line end: the end of a record.
  void end_record() {
    Cursor c = begin_write(*out_, 3);
    *c.p++ = '}';
    write_line_end(c);
    end_write(*out_, c);
    first_ = false;
  }

  void start_object() {
    char* d = value_room(1);
    *d = '{';
    value_end(d + 1);
    first_ = true;
  }
  void end_object() {
    char* d = value_room(1);
    *d = '}';
    value_end(d + 1);
    first_ = false;
  }

  void string(std::string_view text) {
    if (escaped_room(text.size()) + 2 <= max_room) {
      char* d = value_room(escaped_room(text.size()) + 2);
      *d++ = '"';
      d = escape_into(d, text.data(), text.size());
      *d++ = '"';
      value_end(d);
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
    in_pieces(bytes, 2, [](char* d, const char* s, std::size_t n) {
      static constexpr char hex[] = "0123456789abcdef";
      for (std::size_t i = 0; i < n; ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        *d++ = hex[c >> 4];
        *d++ = hex[c & 0xF];
      }
      return d;
    });
  }

  void number(std::uint64_t value) { value_end(number_into(value_room(number_room), value)); }
  void number(std::int64_t value) { value_end(number_into(value_room(number_room), value)); }

  void boolean(bool value) {
    char* d = value_room(5);
    std::memcpy(d, value ? "true" : "false", 5);
    value_end(d + (value ? 4 : 5));
  }
  void null() {
    char* d = value_room(4);
    std::memcpy(d, "null", 4);
    value_end(d + 4);
  }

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
      std::size_t fits = (Output::capacity - out_->used) / room;
      if (fits < min_piece && fits < n) {
        flush(*out_);
        fits = (Output::capacity - out_->used) / room;
      }
      const std::size_t k = n < fits ? n : fits;
      value_end(write(out_->buffer + out_->used, s, k));
      s += k;
      n -= k;
    }
  }

  Output* out_;
  bool first_ = true; // no member has been written in the open object
};

} // namespace zudezuv::json
