// Text of the host's files in UTF-8, decoded by a table of code page 932
// that is built once per run from the C library's own converters: glibc's
// iconv(3) "CP932" (not "SHIFT_JIS", which reads 0x5C as a yen sign, 0x7E
// as an overline and 0x8160 as another wave dash). Each code of one or two
// bytes is decoded once by iconv, and its UTF-8 encoded back to CP932 by
// iconv; a code whose bytes do not come back that way (the NEC and IBM
// duplicates among them) is marked inexact. A text is exact when it holds
// only exact codes: then its UTF-8 alone gives back its bytes through iconv,
// and otherwise its caller keeps the bytes beside it.
//
// Decoding through the table gives what iconv gives, code by code (CP932 is
// stateless): a byte that begins no valid character gives U+FFFD and the
// decoding resumes with the next byte; such a byte is never exact.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace zudezuv::json {

// What one code decodes to. Codes of one byte are found at their byte,
// codes of two at lead * 256 + trail (a lead byte is 0x81 or more, so the
// two never meet).
struct HostCode {
  std::uint8_t length = 0; // bytes of UTF-8; 0: the code is no character
  bool exact = false;      // its UTF-8 encodes back to the code's bytes
  char utf8[4] = {};
};

struct HostTextTable {
  bool lead[256] = {};  // the byte begins a code of two bytes
  bool plain[256] = {}; // the byte is an exact code of one byte that decodes to itself
  HostCode codes[65536];
};

// Fills `table` from iconv. Throws std::system_error when the C library has
// no converter between CP932 and UTF-8.
void build_host_text_table(HostTextTable& table);

// Appends the UTF-8 of `bytes` to `utf8`; returns true when the text is
// exact (see above).
bool decode_host_text(const HostTextTable& table, std::string_view bytes, std::string& utf8);

// The room that the UTF-8 of `n` bytes may take in decode_host_into.
constexpr std::size_t host_utf8_room(std::size_t n) {
  return 3 * n + 7;
}

// Writes the UTF-8 of `bytes` at `dest` (host_utf8_room(bytes.size())
// bytes) and returns its end; `exact` is cleared when the text is not exact.
char* decode_host_into(const HostTextTable& table, std::string_view bytes, char* dest, bool& exact);

// A text that arrives in pieces (a description read through a window of its
// file). A code split between two pieces is decoded whole: its lead byte
// waits here for its trail.
struct HostTextStream {
  int held = -1; // a lead byte that ended the last piece, or -1
  bool exact = true;
};

// Appends the UTF-8 of the codes that `piece` ends or holds to `utf8`.
void decode_host_piece(const HostTextTable& table, HostTextStream& stream,
                       std::span<const unsigned char> piece, std::string& utf8);

// The end of the text: a lead byte still held ended no code.
void end_host_text(HostTextStream& stream, std::string& utf8);

// `bytes` as lowercase hexadecimal, two digits a byte, appended to `hex`.
void append_hex_text(std::string& hex, std::string_view bytes);

} // namespace zudezuv::json
