#include "site/html_text.h"

#include <cstdint>
#include <cstring>

namespace zudezuv::site {
namespace {

constexpr char hex_digits[] = "0123456789ABCDEF";

// The character reference of each byte that markup gives a meaning to, or
// null for a byte that is written as it is.
const char* reference_of(unsigned char c) {
  switch (c) {
  case '<':
    return "&lt;";
  case '>':
    return "&gt;";
  case '&':
    return "&amp;";
  case '"':
    return "&quot;";
  case '\'':
    return "&#39;";
  default:
    return nullptr;
  }
}

// True for the bytes below 0x80 that go out unchanged: printable ASCII but
// the five above, and the tab.
bool plain_ascii(unsigned char c) {
  return (c >= 0x20 && c < 0x7F && reference_of(c) == nullptr) || c == '\t';
}

// A sign for a byte the page cannot show as it is: U+FFFD for a byte that
// begins no character, the Control Pictures sign of a control byte. In
// content it goes in a span that names the byte.
void put_sign(Output& out, std::string_view sign_utf8, const char* kind, unsigned char byte,
              Place place) {
  if (place == Place::attribute) {
    put(out, sign_utf8);
    return;
  }
  const char value[] = {'0', 'x', hex_digits[byte >> 4], hex_digits[byte & 0xF]};
  put(out, "<span class=\"");
  put(out, kind);
  put(out, "\" title=\"");
  put(out, std::string_view(value, sizeof value));
  put(out, "\">");
  put(out, sign_utf8);
  put(out, "</span>");
}

void put_control(Output& out, unsigned char c, Place place) {
  // U+2400 to U+241F for 0x00 to 0x1F, U+2421 for DEL.
  const unsigned code = c == 0x7F ? 0x2421 : 0x2400 + c;
  const char sign[] = {static_cast<char>(0xE0 | (code >> 12)),
                       static_cast<char>(0x80 | ((code >> 6) & 0x3F)),
                       static_cast<char>(0x80 | (code & 0x3F))};
  put_sign(out, std::string_view(sign, sizeof sign), "ctl", c, place);
}

constexpr std::string_view replacement = "\xEF\xBF\xBD";

// Writes what one character's entry decodes to; `byte` is its first byte,
// named in the sign of a byte that begins no character.
void put_entry(Output& out, const Cp932Table::Entry& entry, unsigned char byte, Place place) {
  const std::size_t length = entry.flags & Cp932Table::length_bits;
  if ((entry.flags & Cp932Table::not_reversible) != 0) {
    put_sign(out, replacement, "bad", byte, place);
    return;
  }
  const auto first = static_cast<unsigned char>(entry.utf8[0]);
  if (length == 1) {
    if (const char* reference = reference_of(first)) {
      put(out, reference);
      return;
    }
    if (!plain_ascii(first) && first < 0x80) {
      put_control(out, first, place);
      return;
    }
  } else if (length == 2 && first == 0xC2 && static_cast<unsigned char>(entry.utf8[1]) < 0xA0) {
    // A C1 control (U+0080 to U+009F) shows nothing in a browser.
    put_sign(out, replacement, "ctl", byte, place);
    return;
  }
  put(out, std::string_view(entry.utf8, length));
}

// Writes the character or line end at `p` (`n` bytes left, at least one)
// and returns how many bytes it took. With `more` set, more bytes may
// follow the `n` given: a lead byte or a CR that the next byte may complete
// is then not taken, and 0 is returned.
std::size_t put_unit(Output& out, Cp932Table& table, const unsigned char* p, std::size_t n,
                     Place place, Breaks breaks, bool more) {
  const unsigned char c = p[0];
  if (breaks == Breaks::line_end && (c == '\r' || c == '\n')) {
    if (c == '\n') {
      put(out, '\n');
      return 1;
    }
    if (n == 1 && more)
      return 0;
    if (n > 1 && p[1] == '\n') {
      put(out, '\n');
      return 2;
    }
    put_control(out, c, place);
    return 1;
  }
  const Cp932Table::Entry& single = table.single[c];
  if ((single.flags & Cp932Table::lead) == 0) {
    put_entry(out, single, c, place);
    return 1;
  }
  if (n == 1) {
    if (more)
      return 0;
    put_entry(out, single, c, place); // a lead byte with nothing after it
    return 1;
  }
  const Cp932Table::Entry& two = pair(table, c, p[1]);
  put_entry(out, two, c, place);
  return (two.flags & Cp932Table::one_byte) != 0 ? 1 : 2;
}

// Writes `n` bytes from `p`; returns how many it took (all of them unless
// `more` is set and the last one waits for the next piece).
std::size_t put_run(Output& out, Cp932Table& table, const unsigned char* p, std::size_t n,
                    Place place, Breaks breaks, bool more) {
  std::size_t i = 0;
  while (i < n) {
    // Runs of plain ASCII go out in one copy.
    std::size_t j = i;
    while (j < n && p[j] < 0x80 && plain_ascii(p[j]))
      ++j;
    if (j > i) {
      put(out, std::string_view(reinterpret_cast<const char*>(p + i), j - i));
      i = j;
      continue;
    }
    const std::size_t taken = put_unit(out, table, p + i, n - i, place, breaks, more);
    if (taken == 0)
      break;
    i += taken;
  }
  return i;
}

} // namespace

void put_escaped(Output& out, std::string_view text) {
  std::size_t from = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (const char* reference = reference_of(static_cast<unsigned char>(text[i]))) {
      put(out, text.substr(from, i - from));
      put(out, reference);
      from = i + 1;
    }
  }
  put(out, text.substr(from));
}

void put_host_text(Output& out, Cp932Table& table, std::string_view bytes, Place place,
                   Breaks breaks) {
  put_run(out, table, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), place,
          breaks, false);
}

void put_host_piece(Output& out, Cp932Table& table, HostTextStream& stream,
                    std::span<const unsigned char> piece, Breaks breaks) {
  const unsigned char* p = piece.data();
  std::size_t n = piece.size();
  if (n == 0)
    return;
  if (stream.held >= 0) {
    // The held byte with the first of this piece: one unit, of one byte or two.
    const unsigned char joined[2] = {static_cast<unsigned char>(stream.held), p[0]};
    stream.held = -1;
    const std::size_t taken = put_unit(out, table, joined, 2, Place::content, breaks, false);
    p += taken - 1;
    n -= taken - 1;
  }
  const std::size_t taken = put_run(out, table, p, n, Place::content, breaks, true);
  if (taken < n)
    stream.held = p[taken];
}

void end_host_text(Output& out, Cp932Table& table, HostTextStream& stream, Breaks breaks) {
  if (stream.held < 0)
    return;
  const unsigned char byte = static_cast<unsigned char>(stream.held);
  stream.held = -1;
  put_unit(out, table, &byte, 1, Place::content, breaks, false);
}

void put_url_segment(Output& out, std::string_view segment) {
  for (const char ch : segment) {
    const auto c = static_cast<unsigned char>(ch);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
        c == '.' || c == '_' || c == '~') {
      put(out, ch);
    } else {
      const char escaped[] = {'%', hex_digits[c >> 4], hex_digits[c & 0xF]};
      put(out, std::string_view(escaped, sizeof escaped));
    }
  }
}

} // namespace zudezuv::site
