// Text of the host's files in UTF-8 for the export, decoded by the code
// page 932 table of common/text_decoding.h opened with reversibility: each
// code's UTF-8 and whether that UTF-8 encodes back through iconv to the
// code's own bytes (the NEC and IBM duplicates do not) are asked of the
// converters themselves. A text is exact when it holds only codes that come
// back: then its UTF-8 alone gives back its bytes, and otherwise its caller
// keeps the bytes beside it. A byte that begins no valid character gives
// U+FFFD, is never exact, and the decoding resumes with the next byte.
#pragma once

#include "common/text_decoding.h"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace zudezuv::json {

// The room that the UTF-8 of `n` bytes may take in decode_host_into.
constexpr std::size_t host_utf8_room(std::size_t n) {
  return 3 * n + 8;
}

// Writes the UTF-8 of `bytes` at `dest` (host_utf8_room(bytes.size())
// bytes) and returns its end; `exact` is cleared when the text is not exact.
char* decode_host_into(Cp932Table& table, std::string_view bytes, char* dest, bool& exact);

// Appends the UTF-8 of `bytes` to `utf8`; returns true when the text is
// exact.
bool decode_host_text(Cp932Table& table, std::string_view bytes, std::string& utf8);

// A text that arrives in pieces (a description read through a window of its
// file). A code split between two pieces is decoded whole: its lead byte
// waits here for its trail.
struct HostTextStream {
  int held = -1; // a lead byte that ended the last piece, or -1
  bool exact = true;
};

// Appends the UTF-8 of the codes that `piece` ends or holds to `utf8`.
void decode_host_piece(Cp932Table& table, HostTextStream& stream,
                       std::span<const unsigned char> piece, std::string& utf8);

// The same, written at `dest` (host_utf8_room(piece.size() + 1) bytes);
// returns the end of what was written.
char* decode_host_piece_into(Cp932Table& table, HostTextStream& stream,
                             std::span<const unsigned char> piece, char* dest);

// The end of the text: a lead byte still held ended no code.
void end_host_text(Cp932Table& table, HostTextStream& stream, std::string& utf8);

} // namespace zudezuv::json
