#include "json/host_text.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zudezuv::json {
namespace {

// Writes `entry`'s UTF-8 at `d` (the table's entries are three bytes, and
// the room always has them) and returns its end.
char* put_entry(const Cp932Table::Entry& entry, char* d, bool& exact) {
  std::memcpy(d, entry.utf8, sizeof entry.utf8);
  exact = exact && !(entry.flags & Cp932Table::not_reversible);
  return d + (entry.flags & Cp932Table::length_bits);
}

// The number of bytes below 0x80 that `p` begins with, of the `n` there.
std::size_t ascii_run(const unsigned char* p, std::size_t n) {
  std::size_t i = 0;
#if defined(__SSE2__)
  for (; i + 16 <= n; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    if (const auto mask = static_cast<unsigned>(_mm_movemask_epi8(v)); mask != 0)
      return i + static_cast<std::size_t>(__builtin_ctz(mask));
  }
#endif
  while (i < n && p[i] < 0x80)
    ++i;
  return i;
}

// Decodes from `p` to `end` into `dest` (host_utf8_room of the bytes).
// Returns where it stopped: at `end`, or at a lead byte that is the last
// byte before it; `dest` is moved past what was written.
const unsigned char* decode_run(Cp932Table& table, const unsigned char* p, const unsigned char* end,
                                bool& exact, char*& dest) {
  // Held in locals: the bytes written through `d` could be any of these as
  // far as the compiler knows, and it would load and store them again
  // after each one.
  char* d = dest;
  bool ok = exact;
  const bool ascii_plain = table.ascii_plain;
  while (p < end) {
    if (ascii_plain && *p < 0x80) {
      // Much text is runs of ASCII: each run is copied as it is. (Text of
      // two-byte codes goes on below without looking for one.)
      const std::size_t run = ascii_run(p, static_cast<std::size_t>(end - p));
      std::memcpy(d, p, run);
      d += run;
      p += run;
      if (p == end)
        break;
    }
    const unsigned b = *p;
    const Cp932Table::Entry& single = table.single[b];
    if (single.flags == 1 && static_cast<unsigned char>(single.utf8[0]) == b) {
      *d++ = static_cast<char>(b); // ASCII, the usual case: its own exact UTF-8
      ++p;
      continue;
    }
    if (!(single.flags & Cp932Table::lead)) {
      d = put_entry(single, d, ok);
      ++p;
      continue;
    }
    if (p + 1 == end)
      break;
    const Cp932Table::Entry& code = pair(table, p[0], p[1]);
    d = put_entry(code, d, ok);
    // A pair that is no character gives the U+FFFD of its lead byte, and
    // its second byte is read again on its own.
    p += code.flags & Cp932Table::one_byte ? 1 : 2;
  }
  dest = d;
  exact = ok;
  return p;
}

// Room at the end of `utf8` for the UTF-8 of `n` bytes; returns where it
// begins.
char* make_room(std::string& utf8, std::size_t n) {
  const std::size_t at = utf8.size();
  utf8.resize(at + host_utf8_room(n));
  return utf8.data() + at;
}

void end_at(std::string& utf8, const char* end) {
  utf8.resize(static_cast<std::size_t>(end - utf8.data()));
}

} // namespace

char* decode_host_into(Cp932Table& table, std::string_view bytes, char* dest, bool& exact) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const unsigned char* end = p + bytes.size();
  char* d = dest;
  if (decode_run(table, p, end, exact, d) != end)
    d = put_entry(table.single[end[-1]], d, exact); // a lead byte at the end: U+FFFD
  return d;
}

bool decode_host_text(Cp932Table& table, std::string_view bytes, std::string& utf8) {
  bool exact = true;
  end_at(utf8, decode_host_into(table, bytes, make_room(utf8, bytes.size()), exact));
  return exact;
}

void decode_host_piece(Cp932Table& table, HostTextStream& stream,
                       std::span<const unsigned char> piece, std::string& utf8) {
  if (piece.empty())
    return;
  end_at(utf8, decode_host_piece_into(table, stream, piece, make_room(utf8, piece.size() + 1)));
}

char* decode_host_piece_into(Cp932Table& table, HostTextStream& stream,
                             std::span<const unsigned char> piece, char* dest) {
  const unsigned char* p = piece.data();
  const unsigned char* end = p + piece.size();
  if (p == end)
    return dest;
  char* d = dest;
  if (stream.held >= 0) {
    const Cp932Table::Entry& code = pair(table, static_cast<unsigned char>(stream.held), *p);
    stream.held = -1;
    d = put_entry(code, d, stream.exact);
    if (!(code.flags & Cp932Table::one_byte))
      ++p;
  }
  const unsigned char* stop = decode_run(table, p, end, stream.exact, d);
  if (stop != end)
    stream.held = *stop;
  return d;
}

void end_host_text(Cp932Table& table, HostTextStream& stream, std::string& utf8) {
  if (stream.held >= 0) {
    char* d = make_room(utf8, 1);
    end_at(utf8, put_entry(table.single[stream.held], d, stream.exact));
  }
  stream.held = -1;
}

} // namespace zudezuv::json
