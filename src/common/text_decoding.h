// Text of the host's files turned into UTF-8, for the JSON export and for
// the listings' UTF-8 output. The host stored its texts in code page 932,
// decoded here with iconv(3) as glibc's "CP932" (not "SHIFT_JIS", which
// reads 0x5C as a yen sign, 0x7E as an overline and 0x8160 as another wave
// dash).
//
// Nothing stops a decoding: a byte that does not begin a valid character
// gives U+FFFD and the decoding resumes with the next byte, and the text is
// then marked as not clean, so that its caller can keep its exact bytes
// beside it.
#pragma once

#include <cstddef>
#include <iconv.h>
#include <span>
#include <string>
#include <string_view>

namespace zudezuv {

// One iconv converter from a character set to UTF-8, opened once per run and
// closed when it goes out of scope.
struct Decoder {
  iconv_t cd = reinterpret_cast<iconv_t>(-1);

  Decoder() = default;
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;
  ~Decoder();
};

// Opens `decoder` from the character set `from` ("CP932"). Throws
// std::system_error when the C library has no such converter.
void open_decoder(Decoder& decoder, const char* from);

// Decodes the whole of `bytes` into `utf8`, replacing what it held. Returns
// true when every byte was part of a valid character.
bool decode_text(Decoder& decoder, std::string_view bytes, std::string& utf8);

// A text that arrives in pieces (a description read through a window of its
// file), decoded piece by piece. A character split between two pieces is
// decoded whole: its first bytes wait here for the rest.
struct TextStream {
  static constexpr std::size_t hold_capacity = 4; // more than any CP932 character

  char held[hold_capacity];
  std::size_t held_count = 0;
  bool clean = true; // no byte so far was replaced with U+FFFD
};

void begin_text(Decoder& decoder, TextStream& stream);

// Appends the UTF-8 of the complete characters that `piece` ends or holds to
// `utf8`; bytes of a character that goes on in the next piece are held.
void decode_piece(Decoder& decoder, TextStream& stream, std::span<const unsigned char> piece,
                  std::string& utf8);

// The end of the text: bytes still held began a character that never ended,
// and each gives U+FFFD.
void end_text(Decoder& decoder, TextStream& stream, std::string& utf8);

// `bytes` as lowercase hexadecimal, two digits a byte, appended to `hex`.
void append_hex(std::string& hex, std::string_view bytes);

} // namespace zudezuv
