// How the export escapes the bytes of its strings, in one table that the
// writer (json_writer.h) and the host texts (host_text.h) both take: `\"`,
// `\\`, `\b`, `\t`, `\n`, `\f`, `\r`, and `\u00XX` (uppercase hex) for the
// other bytes below 0x20; every other byte (0x7F and UTF-8 included) is
// written as it is. escape_bits finds the same bytes 64 at a time, with
// AVX-512.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace zudezuv::json {

// What a byte is written as in a string: `length` bytes of `text`, which
// may be copied whole.
struct JsonEscape {
  char text[6];
  std::uint8_t length;
};

inline constexpr std::array<JsonEscape, 256> json_escapes = [] {
  std::array<JsonEscape, 256> table{};
  constexpr char hex[] = "0123456789ABCDEF";
  for (unsigned b = 0; b < 256; ++b) {
    JsonEscape& e = table[b];
    const char short_form = b == '"'    ? '"'
                            : b == '\\' ? '\\'
                            : b == '\b' ? 'b'
                            : b == '\t' ? 't'
                            : b == '\n' ? 'n'
                            : b == '\f' ? 'f'
                            : b == '\r' ? 'r'
                                        : 0;
    if (short_form != 0) {
      e = {{'\\', short_form}, 2};
    } else if (b < 0x20) {
      e = {{'\\', 'u', '0', '0', hex[b >> 4], hex[b & 0xF]}, 6};
    } else {
      e = {{static_cast<char>(b)}, 1};
    }
  }
  return table;
}();

// Whether a string writes `c` other than as it is.
constexpr bool is_json_escaped(unsigned char c) {
  return json_escapes[c].length != 1;
}

// The longest escape: the room the escaped form of one byte may take.
inline constexpr std::size_t longest_json_escape = sizeof JsonEscape::text;

#if defined(__x86_64__) && defined(__GNUC__)
// The bytes of `v` that a string escapes, one bit a byte: those below
// 0x20, '"' and the backslash; for a processor with AVX-512 (F, BW).
[[gnu::target("avx512f,avx512bw")]] inline std::uint64_t escape_bits(__m512i v) {
  return _mm512_cmplt_epu8_mask(v, _mm512_set1_epi8(0x20)) |
         _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8('"')) |
         _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8('\\'));
}
#endif

// The position of the first of the `n` bytes at `p` that a string escapes,
// or n when there is none: eight at a time, each eight as one 64-bit word.
inline std::size_t find_json_escape(const char* p, std::size_t n) {
  constexpr std::uint64_t ones = 0x0101010101010101, highs = 0x8080808080808080;
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t w;
    std::memcpy(&w, p + i, sizeof w);
    // Whether a byte is below 0x20, or one of `x` or `y` is 0 (a '"' or a
    // backslash): the word's first such byte is then found byte by byte.
    const std::uint64_t x = w ^ (ones * '"'), y = w ^ (ones * '\\');
    if ((((w - ones * 0x20) & ~w) | ((x - ones) & ~x) | ((y - ones) & ~y)) & highs)
      break;
  }
  for (; i < n; ++i) {
    if (is_json_escaped(static_cast<unsigned char>(p[i])))
      return i;
  }
  return n;
}

// The most room the escaped form of `n` bytes takes.
constexpr std::size_t escaped_room(std::size_t n) {
  return longest_json_escape * n;
}

// Writes the escaped form of the `n` bytes at `s` at `d` (escaped_room(n)
// bytes) and returns its end.
inline char* escape_into(char* d, const char* s, std::size_t n) {
  while (true) {
    const std::size_t run = find_json_escape(s, n);
    if (run == n) {
      if (n > 0) // `s` may be null then
        std::memcpy(d, s, n);
      return d + n;
    }
    std::memcpy(d, s, run);
    d += run;
    const JsonEscape& e = json_escapes[static_cast<unsigned char>(s[run])];
    std::memcpy(d, e.text, sizeof e.text);
    d += e.length;
    s += run + 1;
    n -= run + 1;
  }
}

} // namespace zudezuv::json
