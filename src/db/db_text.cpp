#include "db/db_text.h"

#include "encoding/cp932_blocks.h"
#include "encoding/text_decoding.h"

#include "json/utf8_check.h"
#include <cstdint>
#include <cstring>
#include <memory>

namespace zudezuv::db {
namespace {

// The block converter's policy for the database: UTF-8 alone, every CR and
// LF as it stands, and the marks of each entry kept to tell exactness.
struct PlainStops {
  static constexpr bool crlf_pairs = false;
  static constexpr bool escapes = false;
  static constexpr bool track_flags = true;
  static constexpr std::uint8_t slow_flags = 0;
  static char* write_slow(char* o, const Cp932Table::Entry&) { return o; }
};

constexpr std::uint32_t not_reversible_seen = std::uint32_t{Cp932Table::not_reversible} << 24;

Cp932Table& shared_table() {
  static const std::unique_ptr<Cp932Table> table = [] {
    auto opened = std::make_unique<Cp932Table>();
    open_table(*opened, true);
    return opened;
  }();
  return *table;
}

char* put_entry(const Cp932Table::Entry& entry, char* d, std::uint32_t& seen) {
  return cp932_blocks::put_entry<PlainStops>(entry, d, seen);
}

// Converts from `p` to `end` at `d`, which is moved on; returns where it
// stopped: at `end`, or at a lead byte that is the last before it.
const unsigned char* convert(Cp932Table& table, const unsigned char* p, const unsigned char* end,
                             char*& d, std::uint32_t& seen) {
#if defined(__SSE2__)
  if (table.lead_ranges > 0 && table.ascii_plain)
    return cp932_blocks::convert_text<PlainStops>(table, p, end, d, seen);
#endif
  return cp932_blocks::convert_bytewise<PlainStops>(table, p, end, d, seen);
}

// Room for the UTF-8 of `n` bytes at the end of `out`, and what the
// converter may write past it; returns where it begins.
char* make_room(std::string& out, std::size_t n) {
  const std::size_t at = out.size();
  out.resize(at + 3 * n + 64 + 3);
  return out.data() + at;
}

} // namespace

void prepare_text_table() {
  fill_rows(shared_table());
}

bool append_decoded(std::string_view bytes, std::string& out) {
  Cp932Table& table = shared_table();
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const unsigned char* end = p + bytes.size();
  char* const begin = make_room(out, bytes.size());
  char* d = begin;
  std::uint32_t seen = 0;
  if (convert(table, p, end, d, seen) != end)
    d = put_entry(table.single[end[-1]], d, seen); // a lead byte at the end: U+FFFD
  out.resize(static_cast<std::size_t>(d - out.data()));
  return !(seen & not_reversible_seen);
}

void PieceDecoder::add(std::span<const unsigned char> piece) {
  if (piece.empty())
    return;
  Cp932Table& table = shared_table();
  const unsigned char* p = piece.data();
  const unsigned char* end = p + piece.size();
  char* d = make_room(out_, piece.size() + 1);
  std::uint32_t seen = 0;
  if (held_ >= 0) {
    const Cp932Table::Entry& code = pair(table, static_cast<unsigned char>(held_), *p);
    held_ = -1;
    d = put_entry(code, d, seen);
    if (!(code.flags & Cp932Table::one_byte))
      ++p;
  }
  const unsigned char* stop = convert(table, p, end, d, seen);
  if (stop != end)
    held_ = *stop;
  out_.resize(static_cast<std::size_t>(d - out_.data()));
  exact_ = exact_ && !(seen & not_reversible_seen);
}

void local_text(BatchWriter& row, std::string_view text) {
  if (json::is_valid_utf8(text)) {
    row.text(text);
    row.null();
  } else {
    row.text(json::replace_invalid_utf8(text));
    row.blob(text);
  }
}

bool PieceDecoder::end() {
  if (held_ >= 0) {
    std::uint32_t seen = 0;
    char* d = make_room(out_, 1);
    d = put_entry(shared_table().single[held_], d, seen);
    out_.resize(static_cast<std::size_t>(d - out_.data()));
    exact_ = exact_ && !(seen & not_reversible_seen);
    held_ = -1;
  }
  return exact_;
}

} // namespace zudezuv::db
