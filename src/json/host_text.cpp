#include "json/host_text.h"

#include "encoding/cp932_blocks.h"

#include <cstdint>
#include <cstring>

namespace zudezuv::json {
namespace {

using host_text_detail::JsonStops;

constexpr std::uint32_t not_reversible_seen = std::uint32_t{Cp932Table::not_reversible} << 24;

// Writes `entry` (a pair's, or a single byte's of row 0) at `d` and returns
// its end; its flags are ORed into `seen`, as the converter does.
char* put_entry(const Cp932Table::Entry& entry, char* d, std::uint32_t& seen) {
  return cp932_blocks::put_entry<JsonStops>(entry, d, seen);
}

// Writes the escaped UTF-8 from `p` to `end` at `d` (host_json_room of the
// bytes), which is moved past it. Returns where it stopped: at `end`, or at
// a lead byte that is the last byte before it. Inlined in each caller, so
// that `d` and `seen` stay in registers there.
[[gnu::always_inline]] inline const unsigned char* escape_run(Cp932Table& table,
                                                              const unsigned char* p,
                                                              const unsigned char* end, char*& d,
                                                              std::uint32_t& seen) {
  return cp932_blocks::convert_text<JsonStops>(table, p, end, d, seen);
}

} // namespace

void open_export_table(Cp932Table& table) {
  open_table(table, true);
  // Only single bytes give bytes that a JSON string escapes: every code of
  // two bytes is a character of U+0080 or over (a test asks it of every
  // pair), whose UTF-8 holds no byte below 0x80.
  for (unsigned b = 0; b < 256; ++b) {
    Cp932Table::Entry entry = table.single[b];
    if ((entry.flags & Cp932Table::length_bits) == 1) {
      const JsonEscape& e = json_escapes[static_cast<unsigned char>(entry.utf8[0])];
      if (e.length > sizeof entry.utf8) {
        entry.flags |= Cp932Table::own_form;
      } else if (e.length > 1) {
        std::memcpy(entry.utf8, e.text, e.length);
        entry.flags =
            static_cast<std::uint8_t>((entry.flags & ~Cp932Table::length_bits) | e.length);
      }
    }
    table.pairs[b] = entry;
  }
}

char* escape_host_into(Cp932Table& table, std::string_view bytes, char* dest, bool& exact) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const unsigned char* end = p + bytes.size();
  char* d = dest;
  std::uint32_t seen = 0;
  if (escape_run(table, p, end, d, seen) != end)
    d = put_entry(table.single[end[-1]], d, seen); // a lead byte at the end: U+FFFD
  exact = exact && !(seen & not_reversible_seen);
  return d;
}

char* escape_host_piece_into(Cp932Table& table, HostTextStream& stream,
                             std::span<const unsigned char> piece, char* dest) {
  const unsigned char* p = piece.data();
  const unsigned char* end = p + piece.size();
  if (p == end)
    return dest;
  char* d = dest;
  std::uint32_t seen = 0;
  if (stream.held >= 0) {
    const Cp932Table::Entry& code = pair(table, static_cast<unsigned char>(stream.held), *p);
    stream.held = -1;
    d = put_entry(code, d, seen);
    if (!(code.flags & Cp932Table::one_byte))
      ++p;
  }
  const unsigned char* stop = escape_run(table, p, end, d, seen);
  if (stop != end)
    stream.held = *stop;
  stream.exact = stream.exact && !(seen & not_reversible_seen);
  return d;
}

char* end_host_text_into(Cp932Table& table, HostTextStream& stream, char* dest) {
  char* d = dest;
  if (stream.held >= 0) {
    std::uint32_t seen = 0;
    d = put_entry(table.single[stream.held], d, seen);
    stream.exact = stream.exact && !(seen & not_reversible_seen);
  }
  stream.held = -1;
  return d;
}

} // namespace zudezuv::json
