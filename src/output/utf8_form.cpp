#include "output/utf8_form.h"

#include "encoding/cp932_blocks.h"

#include <cstring>

namespace zudezuv {
namespace {

// The UTF-8 of the character that begins at `p` (a byte of 0x80 or over,
// or a CR), written at `o`, which is moved past it; returns how many bytes
// the character took. `p[1]` must be readable: a lead byte's pair is always
// looked up, and a CR before an LF gives nothing (the LF comes next).
inline std::size_t convert_one_character(Cp932Table& table, const unsigned char* p, char*& o) {
  const unsigned char b = p[0];
  const Cp932Table::Entry* entry = &table.single[b];
  std::size_t taken = 1;
  if (entry->flags & Cp932Table::lead) {
    entry = &pair(table, b, p[1]);
    taken = entry->flags & Cp932Table::one_byte ? 1 : 2;
  }
  std::memcpy(o, entry, sizeof *entry);
  std::size_t length = entry->flags & Cp932Table::length_bits;
  if (b == '\r' && p[1] == '\n')
    length = 0;
  o += length;
  return taken;
}

} // namespace

std::size_t convert_to_utf8(Cp932Table& table, const unsigned char* in, std::size_t n,
                            std::size_t readable, bool final, char*& to) {
  const unsigned char* p = in;
  const unsigned char* const end = in + n;
  char* o = to;
#if defined(__SSE2__)
  if (table.lead_ranges > 0)
    p = cp932_blocks::convert_blocks(table, p, end, in + readable, o);
#endif
  while (p < end) {
    const unsigned char b = *p;
    if (b < 0x80 && b != '\r') {
      *o++ = static_cast<char>(b);
      ++p;
    } else if (end - p >= 2) {
      p += convert_one_character(table, p, o);
    } else {
      // The last byte: held when it may begin what the next buffer ends.
      if (!final && (b == '\r' || table.single[b].flags & Cp932Table::lead))
        break;
      const Cp932Table::Entry& entry = table.single[b];
      std::memcpy(o, &entry, sizeof entry);
      o += entry.flags & Cp932Table::length_bits;
      ++p;
    }
  }
  to = o;
  return static_cast<std::size_t>(p - in);
}

} // namespace zudezuv
