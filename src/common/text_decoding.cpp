#include "common/text_decoding.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

namespace zudezuv {
namespace {

const iconv_t no_converter = reinterpret_cast<iconv_t>(-1);

// U+FFFD REPLACEMENT CHARACTER, in place of each byte that begins no valid
// character.
constexpr std::string_view replacement = "\xEF\xBF\xBD";

// No byte of CP932 gives more than three bytes of UTF-8: a single-byte
// katakana or a U+FFFD takes three, a double-byte character three for its
// two bytes.
constexpr std::size_t utf8_per_byte = 3;

// Where converted bytes go: the free end of a string, grown as needed.
struct Sink {
  std::string& utf8;
  std::size_t used;
  char* next;
  std::size_t left;
};

void make_room(Sink& sink, std::size_t bytes) {
  sink.used = static_cast<std::size_t>(sink.next - sink.utf8.data());
  sink.utf8.resize(sink.used + bytes);
  sink.next = sink.utf8.data() + sink.used;
  sink.left = bytes;
}

// Converts the `n` bytes at `in` and appends their UTF-8 to `utf8`; returns
// how many bytes were taken. A character cut short by the end of the bytes
// is left untaken unless `final`, when each of its bytes is a bad byte. The
// string is sized once for the worst case, so that a text full of bad bytes
// costs no more than a clean one.
std::size_t convert(Decoder& decoder, const char* in, std::size_t n, bool final, std::string& utf8,
                    bool& clean) {
  Sink sink{utf8, utf8.size(), nullptr, 0};
  sink.next = utf8.data() + utf8.size();
  make_room(sink, utf8_per_byte * n + replacement.size());
  char* src = const_cast<char*>(in); // iconv's prototype; it does not write the input
  std::size_t src_left = n;
  while (src_left > 0) {
    if (iconv(decoder.cd, &src, &src_left, &sink.next, &sink.left) != static_cast<std::size_t>(-1))
      break;
    if (errno == E2BIG) {
      make_room(sink, utf8_per_byte * src_left + replacement.size());
      continue;
    }
    if (errno == EINVAL && !final)
      break; // the rest begins a character that the next piece finishes
    // EILSEQ, or a character that the text ends inside: one bad byte.
    if (sink.left < replacement.size())
      make_room(sink, utf8_per_byte * src_left + replacement.size());
    std::memcpy(sink.next, replacement.data(), replacement.size());
    sink.next += replacement.size();
    sink.left -= replacement.size();
    ++src;
    --src_left;
    clean = false;
  }
  utf8.resize(static_cast<std::size_t>(sink.next - utf8.data()));
  return n - src_left;
}

// Keeps the `n` bytes at `bytes`, which begin a character that is not yet
// ended, for the next piece. They are always fewer than the longest
// character; were they not, they could end no character and are bad bytes.
void hold(Decoder& decoder, TextStream& stream, const char* bytes, std::size_t n,
          std::string& utf8) {
  if (n > TextStream::hold_capacity) {
    convert(decoder, bytes, n, true, utf8, stream.clean);
    n = 0;
  }
  std::memmove(stream.held, bytes, n);
  stream.held_count = n;
}

void reset(Decoder& decoder) {
  iconv(decoder.cd, nullptr, nullptr, nullptr, nullptr);
}

} // namespace

Decoder::~Decoder() {
  if (cd != no_converter)
    iconv_close(cd);
}

void open_decoder(Decoder& decoder, const char* from) {
  decoder.cd = iconv_open("UTF-8", from);
  if (decoder.cd == no_converter)
    throw std::system_error(errno, std::generic_category(),
                            std::string("no converter from ") + from + " to UTF-8");
}

bool decode_text(Decoder& decoder, std::string_view bytes, std::string& utf8) {
  utf8.clear();
  reset(decoder);
  bool clean = true;
  convert(decoder, bytes.data(), bytes.size(), true, utf8, clean);
  return clean;
}

void begin_text(Decoder& decoder, TextStream& stream) {
  reset(decoder);
  stream.held_count = 0;
  stream.clean = true;
}

void decode_piece(Decoder& decoder, TextStream& stream, std::span<const unsigned char> piece,
                  std::string& utf8) {
  const char* p = reinterpret_cast<const char*>(piece.data());
  std::size_t n = piece.size();
  if (n == 0)
    return;
  if (stream.held_count > 0) {
    // The held bytes and enough of this piece to end their character.
    char joined[2 * TextStream::hold_capacity];
    const std::size_t take = std::min(n, sizeof joined - stream.held_count);
    std::memcpy(joined, stream.held, stream.held_count);
    std::memcpy(joined + stream.held_count, p, take);
    const std::size_t total = stream.held_count + take;
    const std::size_t used = convert(decoder, joined, total, false, utf8, stream.clean);
    if (used < stream.held_count) {
      // The whole piece was too short to end the character: hold it too.
      hold(decoder, stream, joined + used, total - used, utf8);
      return;
    }
    p += used - stream.held_count;
    n -= used - stream.held_count;
    stream.held_count = 0;
  }
  const std::size_t used = convert(decoder, p, n, false, utf8, stream.clean);
  hold(decoder, stream, p + used, n - used, utf8);
}

void end_text(Decoder& decoder, TextStream& stream, std::string& utf8) {
  if (stream.held_count > 0)
    convert(decoder, stream.held, stream.held_count, true, utf8, stream.clean);
  stream.held_count = 0;
}

void append_hex(std::string& hex, std::string_view bytes) {
  static constexpr char digits[] = "0123456789abcdef";
  for (char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    hex += digits[b >> 4];
    hex += digits[b & 0x0F];
  }
}

} // namespace zudezuv
