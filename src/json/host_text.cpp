#include "json/host_text.h"

#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <system_error>

namespace zudezuv::json {
namespace {

// U+FFFD REPLACEMENT CHARACTER, in place of each byte that begins no code.
constexpr std::string_view replacement = "\xEF\xBF\xBD";

struct Converter {
  iconv_t cd;

  Converter(const char* to, const char* from) : cd(iconv_open(to, from)) {
    if (cd == reinterpret_cast<iconv_t>(-1))
      throw std::system_error(errno, std::generic_category(),
                              std::string("no converter from ") + from + " to " + to);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  ~Converter() { iconv_close(cd); }

  enum class Result { whole, incomplete, invalid };

  // Converts all of `in` into `out` (`out_size` bytes); `written` is set to
  // the bytes written when the whole input was converted.
  Result convert(const char* in, std::size_t n, char* out, std::size_t out_size,
                 std::size_t& written) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(in); // iconv's prototype; it does not write the input
    std::size_t src_left = n;
    char* dst = out;
    std::size_t dst_left = out_size;
    if (iconv(cd, &src, &src_left, &dst, &dst_left) == static_cast<std::size_t>(-1))
      return errno == EINVAL ? Result::incomplete : Result::invalid;
    if (src_left != 0)
      return Result::invalid;
    written = out_size - dst_left;
    return Result::whole;
  }
};

// Decodes the `n` bytes at `bytes` as one code; true when they are one
// character that fits a HostCode, which is then filled in.
bool decode_code(Converter& decoder, Converter& encoder, const char* bytes, std::size_t n,
                 HostCode& code) {
  char utf8[16];
  std::size_t length = 0;
  if (decoder.convert(bytes, n, utf8, sizeof utf8, length) != Converter::Result::whole ||
      length == 0 || length > sizeof code.utf8)
    return false;
  code.length = static_cast<std::uint8_t>(length);
  std::memcpy(code.utf8, utf8, length);
  char back[16];
  std::size_t back_length = 0;
  code.exact =
      encoder.convert(utf8, length, back, sizeof back, back_length) == Converter::Result::whole &&
      back_length == n && std::memcmp(back, bytes, n) == 0;
  return true;
}

// Decodes from `p` to `end` into `dest`, which has room for three bytes of
// UTF-8 for each byte (no code gives more). Returns where it stopped: at
// `end`, or at a lead byte that is the last byte before it; `dest` is moved
// past what was written.
const unsigned char* decode_run(const HostTextTable& table, const unsigned char* p,
                                const unsigned char* end, bool& exact, char*& dest) {
  char* d = dest;
  while (p < end) {
    const unsigned b = *p;
    if (table.plain[b]) {
      *d++ = static_cast<char>(b); // ASCII, the usual case
      ++p;
      continue;
    }
    const HostCode* code = nullptr;
    std::size_t width = 1;
    if (table.lead[b]) {
      if (p + 1 == end)
        break;
      code = &table.codes[b << 8 | p[1]];
      width = 2;
    } else {
      code = &table.codes[b];
    }
    if (code->length != 0) {
      std::memcpy(d, code->utf8, 4); // the table's entry is 4 bytes, the room at least 6
      d += code->length;
      exact = exact && code->exact;
      p += width;
    } else {
      std::memcpy(d, replacement.data(), replacement.size());
      d += replacement.size();
      exact = false;
      ++p;
    }
  }
  dest = d;
  return p;
}

// Room at the end of `utf8` for the UTF-8 of `n` bytes and a replacement
// (plus the slack that decode_run's 4-byte copies need); returns where it
// begins.
char* make_room(std::string& utf8, std::size_t n) {
  const std::size_t at = utf8.size();
  utf8.resize(at + 3 * n + replacement.size() + 4);
  return utf8.data() + at;
}

void end_at(std::string& utf8, const char* end) {
  utf8.resize(static_cast<std::size_t>(end - utf8.data()));
}

} // namespace

void build_host_text_table(HostTextTable& table) {
  Converter decoder("UTF-8", "CP932");
  Converter encoder("CP932", "UTF-8");
  for (unsigned b = 0; b < 256; ++b) {
    const char byte = static_cast<char>(b);
    char utf8[16];
    std::size_t length = 0;
    if (decoder.convert(&byte, 1, utf8, sizeof utf8, length) == Converter::Result::incomplete)
      table.lead[b] = true;
    else
      decode_code(decoder, encoder, &byte, 1, table.codes[b]);
    const HostCode& code = table.codes[b];
    table.plain[b] = code.exact && code.length == 1 && code.utf8[0] == byte;
  }
  for (unsigned lead = 0; lead < 256; ++lead) {
    if (!table.lead[lead])
      continue;
    for (unsigned trail = 0; trail < 256; ++trail) {
      const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
      decode_code(decoder, encoder, pair, 2, table.codes[lead << 8 | trail]);
    }
  }
}

char* decode_host_into(const HostTextTable& table, std::string_view bytes, char* dest,
                       bool& exact) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const unsigned char* end = p + bytes.size();
  char* d = dest;
  if (decode_run(table, p, end, exact, d) != end) {
    // A lead byte at the end of the text.
    std::memcpy(d, replacement.data(), replacement.size());
    d += replacement.size();
    exact = false;
  }
  return d;
}

bool decode_host_text(const HostTextTable& table, std::string_view bytes, std::string& utf8) {
  bool exact = true;
  end_at(utf8, decode_host_into(table, bytes, make_room(utf8, bytes.size()), exact));
  return exact;
}

void decode_host_piece(const HostTextTable& table, HostTextStream& stream,
                       std::span<const unsigned char> piece, std::string& utf8) {
  const unsigned char* p = piece.data();
  const unsigned char* end = p + piece.size();
  if (p == end)
    return;
  char* d = make_room(utf8, piece.size() + 1);
  if (stream.held >= 0) {
    const HostCode& code = table.codes[stream.held << 8 | *p];
    stream.held = -1;
    if (code.length != 0) {
      std::memcpy(d, code.utf8, 4);
      d += code.length;
      stream.exact = stream.exact && code.exact;
      ++p;
    } else {
      // The held byte alone; its follower starts afresh.
      std::memcpy(d, replacement.data(), replacement.size());
      d += replacement.size();
      stream.exact = false;
    }
  }
  const unsigned char* stop = decode_run(table, p, end, stream.exact, d);
  if (stop != end)
    stream.held = *stop;
  end_at(utf8, d);
}

void end_host_text(HostTextStream& stream, std::string& utf8) {
  if (stream.held >= 0) {
    utf8.append(replacement);
    stream.exact = false;
  }
  stream.held = -1;
}

void append_hex_text(std::string& hex, std::string_view bytes) {
  static constexpr char digits[] = "0123456789abcdef";
  const std::size_t at = hex.size();
  hex.resize(at + 2 * bytes.size());
  char* p = hex.data() + at;
  for (char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    *p++ = digits[b >> 4];
    *p++ = digits[b & 0x0F];
  }
}

} // namespace zudezuv::json
