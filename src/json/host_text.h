// Text of the host's files as the content of JSON strings for the export:
// decoded by the code page 932 table of encoding/text_decoding.h opened with
// reversibility, and escaped in the same pass, written where it ends up.
// Each code's UTF-8 and whether that UTF-8 encodes back through the C
// library's converter to the code's own bytes (the NEC and IBM duplicates
// do not) are asked of the converters themselves, by the build. A text is
// exact when it holds only codes that come back: then its UTF-8 alone
// gives back its bytes, and otherwise its caller keeps the bytes beside
// it. A byte that begins no valid character gives U+FFFD, is never exact,
// and the decoding resumes with the next byte.
//
// The escapes are those of json_escape.h, on the decoded text.
#pragma once

#include "encoding/cp932_blocks.h"
#include "encoding/text_decoding.h"

#include "json/json_escape.h"
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

namespace zudezuv::json {

namespace host_text_detail {

// The converter's policy for the export's strings: it stops at the
// bytes a JSON string escapes besides those of 0x80 or over, and row 0 of
// the table (see open_export_table) gives their escapes; the bytes marked
// own_form there, whose escapes are longer than an entry holds, are written
// from json_escapes.
struct JsonStops {
  static constexpr bool crlf_pairs = false;
  static constexpr bool escapes = true;
  // Not 0 when a byte of `w` (all below 0x80) is one that a string escapes
  // (see cp932_portable.h).
  static constexpr std::uint64_t stop_bits(std::uint64_t w) {
    return cp932_portable::bytes_below(w, 0x20) | cp932_portable::bytes_equal(w, '"') |
           cp932_portable::bytes_equal(w, '\\');
  }
#if defined(ZUDEZUV_BLOCKS_AVX512)
  [[ZUDEZUV_WITH_AVX512]] static std::uint64_t escape_bits(__m512i v) {
    return json::escape_bits(v);
  }
#endif
  static constexpr bool track_flags = true;
  static constexpr std::uint8_t slow_flags = Cp932Table::own_form;
  static char* write_slow(char* o, const Cp932Table::Entry& entry) {
    const JsonEscape& e = json_escapes[static_cast<unsigned char>(entry.utf8[0])];
    std::memcpy(o, e.text, sizeof e.text);
    return o + e.length;
  }
};

} // namespace host_text_detail

// Opens `table` for the export: with reversibility, and with the escaped
// form of each single byte in row 0 of its pairs, where the converter
// looks it up. Throws std::bad_alloc as open_table does.
void open_export_table(Cp932Table& table);

// The room that the escaped UTF-8 of `n` bytes may take in the writers
// below: `\u00XX` for each byte, and 64 bytes that they may write past
// what they keep (a block's last vector of UTF-8 stored whole, with
// AVX-512; a word of eight, the portable way).
constexpr std::size_t host_json_room(std::size_t n) {
  return 6 * n + 64;
}

// Writes the escaped UTF-8 of `bytes` at `dest` (host_json_room(bytes.size())
// bytes) and returns its end; `exact` is cleared when the text is not exact.
char* escape_host_into(Cp932Table& table, std::string_view bytes, char* dest, bool& exact);

// Most fields of a record are a few plain bytes: when `text` is at most
// sixteen bytes, none of which is escaped or of 0x80 or over, and `table`
// gives each of those bytes itself, writes it as a JSON string at `d` (room
// for host_json_room(text.size()) + 2 bytes) and returns its end. Such a
// text is exact. Returns null for any other text, having written nothing
// that counts. The bytes are tested as one or two words of eight (the
// portable converter's test), on every processor.
inline char* plain_short_string(const Cp932Table& table, std::string_view text, char* d) {
  using cp932_portable::load8;
  using cp932_portable::stops_of;
  using host_text_detail::JsonStops;
  const std::size_t n = text.size();
  if (n > 16 || !table.ascii_plain)
    return nullptr;
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  *d = '"';
  if (n > 8) {
    // Two words, the second ending with the text (they overlap).
    const std::uint64_t first = load8(p);
    const std::uint64_t last = load8(p + n - 8);
    if ((stops_of<JsonStops>(first) | stops_of<JsonStops>(last)) != 0)
      return nullptr;
    std::memcpy(d + 1, &first, sizeof first);
    std::memcpy(d + 1 + n - 8, &last, sizeof last);
  } else if (n > 0) {
    const std::uint64_t word = n == 8 ? load8(p) : cp932_portable::load_tail(p, n);
    if (stops_of<JsonStops>(word) != 0)
      return nullptr;
    std::memcpy(d + 1, &word, sizeof word);
  }
  d[n + 1] = '"';
  return d + n + 2;
}

// A text that arrives in pieces (a description read through a window of its
// file). A code split between two pieces is decoded whole: its lead byte
// waits here for its trail.
struct HostTextStream {
  int held = -1; // a lead byte that ended the last piece, or -1
  bool exact = true;
};

// Writes the escaped UTF-8 of the codes that `piece` ends or holds at `dest`
// (host_json_room(piece.size() + 1) bytes); returns the end of what was
// written.
char* escape_host_piece_into(Cp932Table& table, HostTextStream& stream,
                             std::span<const unsigned char> piece, char* dest);

// The end of the text: a lead byte still held ended no code, and gives
// U+FFFD, written at `dest` (host_json_room(1) bytes); returns its end.
char* end_host_text_into(Cp932Table& table, HostTextStream& stream, char* dest);

} // namespace zudezuv::json
