#include "site/html_text.h"

#include "encoding/cp932_blocks.h"
#include "search/search_form.h"
#include "site/site.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// The most a byte of host text becomes: the span of a sign.
constexpr std::size_t most_per_byte = 48;
// Bytes of host text converted per reservation of room in the output.
constexpr std::size_t chunk = 1024;

char* copy(char* o, std::string_view s) {
  std::memcpy(o, s.data(), s.size());
  return o + s.size();
}

// A sign for a byte the page cannot show as it is: U+FFFD for a byte that
// begins no character, the Control Pictures sign of a control byte. In
// content it goes in a span that names the byte.
char* write_sign(char* o, std::string_view sign_utf8, std::string_view kind, unsigned char byte,
                 Place place) {
  if (place == Place::attribute)
    return copy(o, sign_utf8);
  o = copy(o, "<span class=\"");
  o = copy(o, kind);
  o = copy(o, "\" title=\"0x");
  *o++ = hex_digits[byte >> 4];
  *o++ = hex_digits[byte & 0xF];
  o = copy(o, "\">");
  o = copy(o, sign_utf8);
  return copy(o, "</span>");
}

char* write_control(char* o, unsigned char c, Place place) {
  // U+2400 to U+241F for 0x00 to 0x1F, U+2421 for DEL.
  const unsigned code = c == 0x7F ? 0x2421 : 0x2400 + c;
  const char sign[] = {static_cast<char>(0xE0 | (code >> 12)),
                       static_cast<char>(0x80 | ((code >> 6) & 0x3F)),
                       static_cast<char>(0x80 | (code & 0x3F))};
  return write_sign(o, std::string_view(sign, sizeof sign), "ctl", c, place);
}

constexpr std::string_view replacement = "\xEF\xBF\xBD";

// Writes what one character's entry decodes to; `byte` is its first byte,
// named in the sign of a byte that begins no character.
char* write_entry(char* o, const Cp932Table::Entry& entry, unsigned char byte, Place place) {
  const std::size_t length = entry.flags & Cp932Table::length_bits;
  if ((entry.flags & Cp932Table::not_reversible) != 0)
    return write_sign(o, replacement, "bad", byte, place);
  const auto first = static_cast<unsigned char>(entry.utf8[0]);
  if (length == 1) {
    if (const char* reference = reference_of(first))
      return copy(o, reference);
    if (!plain_ascii(first) && first < 0x80)
      return write_control(o, first, place);
  } else if (length == 2 && first == 0xC2 && static_cast<unsigned char>(entry.utf8[1]) < 0xA0) {
    // A C1 control (U+0080 to U+009F) shows nothing in a browser.
    return write_sign(o, replacement, "ctl", byte, place);
  }
  std::memcpy(o, entry.utf8, 3); // the room is there; only `length` bytes count
  return o + length;
}

// Writes the character or line end at `p` (`n` bytes left, at least one)
// at `o`, moving `o` on, and returns how many bytes it took. With `more`
// set, more bytes may follow the `n` given: a lead byte or a CR that the
// next byte may complete is then not taken, and 0 is returned.
std::size_t write_unit(char*& o, Cp932Table& table, const unsigned char* p, std::size_t n,
                       Place place, Breaks breaks, bool more) {
  const unsigned char c = p[0];
  if (breaks == Breaks::line_end && (c == '\r' || c == '\n')) {
    if (c == '\n') {
      *o++ = '\n';
      return 1;
    }
    if (n == 1 && more)
      return 0;
    if (n > 1 && p[1] == '\n') {
      *o++ = '\n';
      return 2;
    }
    o = write_control(o, c, place);
    return 1;
  }
  const Cp932Table::Entry& single = table.single[c];
  if ((single.flags & Cp932Table::lead) == 0) {
    o = write_entry(o, single, c, place);
    return 1;
  }
  if (n == 1) {
    if (more)
      return 0;
    o = write_entry(o, single, c, place); // a lead byte with nothing after it
    return 1;
  }
  const Cp932Table::Entry& two = pair(table, c, p[1]);
  o = write_entry(o, two, c, place);
  return (two.flags & Cp932Table::one_byte) != 0 ? 1 : 2;
}

#if defined(__SSE2__)
// The block converter's policy for the pages: it stops at the bytes of
// 0x80 or over, the controls, DEL and the five that markup gives a meaning
// to; the five are written as their references (row 0 of the site's table
// marks them own_form: see open_site_table).
struct HtmlStops {
  static constexpr bool crlf_pairs = false;
  static constexpr bool escapes = true;
#if defined(ZUDEZUV_BLOCKS_AVX512)
  [[ZUDEZUV_WITH_AVX512]] static std::uint64_t escape_bits(__m512i v) {
    return _mm512_cmplt_epu8_mask(v, _mm512_set1_epi8(0x20)) |
           _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8('<')) |
           _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8('>')) |
           _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8('&')) |
           _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8('"')) |
           _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8('\'')) |
           _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8(0x7F));
  }
#endif
  // The same bytes of a word whose bytes are all below 0x80, for the
  // portable converter (see encoding/cp932_portable.h).
  static constexpr std::uint64_t stop_bits(std::uint64_t w) {
    using cp932_portable::bytes_below;
    using cp932_portable::bytes_equal;
    return bytes_below(w, 0x20) | bytes_equal(w, '<') | bytes_equal(w, '>') | bytes_equal(w, '&') |
           bytes_equal(w, '"') | bytes_equal(w, '\'') | bytes_equal(w, 0x7F);
  }
  // The entries' flags are collected: a not_reversible one (U+FFFD, a C1
  // control, a control byte) sends the run to the byte-at-a-time way, which
  // marks such bytes with their values.
  static constexpr bool track_flags = true;
  static constexpr std::uint8_t slow_flags = Cp932Table::own_form;
  static char* write_slow(char* o, const Cp932Table::Entry& entry) {
    // A CR is given to the converter only before an LF: the LF is the line end.
    const char* reference = reference_of(static_cast<unsigned char>(entry.utf8[0]));
    return reference != nullptr ? copy(o, reference) : o;
  }
};
#endif

// The place of the first byte of the `n` at `p` that the block converter is
// not to see, or n: a control byte (below 0x20 but the tab, or DEL). The
// line ends of a text with lines are such bytes too: write_unit makes them
// the page's, and the lines between them go to the converter whole (a CR
// LF in a block of the converter would send the block the slow way).
std::size_t find_control(const unsigned char* p, std::size_t n) {
  std::size_t i = 0;
#if defined(__SSE2__)
  for (; i + 16 <= n; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const __m128i tab = _mm_cmpeq_epi8(v, _mm_set1_epi8('\t'));
    const __m128i control =
        _mm_cmpeq_epi8(_mm_subs_epu8(v, _mm_set1_epi8(0x1F)), _mm_setzero_si128());
    const __m128i del = _mm_cmpeq_epi8(v, _mm_set1_epi8(0x7F));
    const auto stops =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_andnot_si128(tab, control), del)));
    if (stops != 0)
      return i + static_cast<std::size_t>(__builtin_ctz(stops));
  }
#endif
  for (; i < n; ++i) {
    const unsigned char c = p[i];
    if ((c < 0x20 && c != '\t') || c == 0x7F)
      return i;
  }
  return n;
}

// Converts the bytes from `p` to `end`, which hold no control byte, with
// the block converter when the table lets it, to `o`; returns where it
// stopped (at `end`, at a lead byte that is the last byte, or at `p` when
// it could not take them, or found a byte that the pages mark).
const unsigned char* convert_plain(Cp932Table& table, const unsigned char* p,
                                   const unsigned char* end, char*& o) {
#if defined(__SSE2__)
  // Only a table that open_site_table made writes markup as references.
  if (table.lead_ranges > 0 && table.ascii_plain &&
      (table.pairs['<'].flags & Cp932Table::own_form) != 0) {
    char* d = o;
    std::uint32_t seen = 0;
    const unsigned char* at = cp932_blocks::convert_text<HtmlStops>(table, p, end, d, seen);
    if ((seen & std::uint32_t{Cp932Table::not_reversible} << 24) == 0) {
      o = d;
      return at;
    }
  }
#endif
  (void)table;
  (void)end;
  return p;
}

// Writes `n` bytes from `p`; returns how many it took (all of them unless
// `more` is set and the last one waits for the next piece). The bytes
// between control bytes go to the block converter; a control byte, and
// whatever the converter leaves, is one look-up in the table at a time.
// Room is reserved for a chunk of the text at a time.
std::size_t put_run(Output& out, Cp932Table& table, const unsigned char* p, std::size_t n,
                    Place place, Breaks breaks, bool more) {
  std::size_t i = 0;
  while (i < n) {
    const std::size_t stop = n - i > chunk ? i + chunk : n;
    // The block converter writes up to 64 bytes past what it keeps.
    Cursor cursor = begin_write(out, (stop - i + 2) * most_per_byte + 80);
    char* o = cursor.p;
    while (i < stop) {
      // Up to the chunk's end, and a byte past it for a CR LF across it.
      const std::size_t control = i + find_control(p + i, std::min(stop + 1, n) - i);
      const std::size_t plain_end = std::min(control, stop);
      if (plain_end > i)
        i = static_cast<std::size_t>(convert_plain(table, p + i, p + plain_end, o) - p);
      // What the converter left of the run, then the control byte.
      while (i < stop && i <= control) {
        if (i < control && plain_ascii(p[i])) {
          *o++ = static_cast<char>(p[i++]);
          continue;
        }
        const bool at_control = i == control;
        const std::size_t taken = write_unit(o, table, p + i, n - i, place, breaks, more);
        if (taken == 0) {
          cursor.p = o;
          end_write(out, cursor);
          return i;
        }
        i += taken;
        if (at_control)
          break;
      }
    }
    cursor.p = o;
    end_write(out, cursor);
  }
  return i;
}

} // namespace

void open_site_table(Cp932Table& table) {
  open_table(table);
  fill_rows(table);
  // Row 0 of the pairs, where the block converter looks up single bytes:
  // the five bytes of markup as their references, and each byte whose
  // character the pages show as a sign (a control, a C1 control) marked so
  // that the text is taken a byte at a time.
  for (unsigned b = 0; b < 256; ++b) {
    Cp932Table::Entry entry = table.single[b];
    const std::size_t length = entry.flags & Cp932Table::length_bits;
    const auto first = static_cast<unsigned char>(entry.utf8[0]);
    // An LF is a line end where the converter is given one (it is not in
    // a field), a CR only before an LF.
    if (length == 1 && (reference_of(first) != nullptr || first == '\r'))
      entry.flags |= Cp932Table::own_form;
    else if (length == 1 && first == '\n')
      ;
    else if ((length == 1 && !plain_ascii(first) && first < 0x80) ||
             (length == 2 && first == 0xC2 && static_cast<unsigned char>(entry.utf8[1]) < 0xA0))
      entry.flags |= Cp932Table::not_reversible;
    table.pairs[b] = entry;
  }
}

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
  // A short text of plain ASCII (an ID, a number) as it is.
  if (bytes.size() <= 16) {
    bool plain = true;
    for (const char c : bytes)
      plain = plain && plain_ascii(static_cast<unsigned char>(c)) && c != '\t';
    if (plain) {
      put(out, bytes);
      return;
    }
  }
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
    Cursor cursor = begin_write(out, 2 * most_per_byte);
    const std::size_t taken = write_unit(cursor.p, table, joined, 2, Place::content, breaks, false);
    end_write(out, cursor);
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
  Cursor cursor = begin_write(out, most_per_byte);
  write_unit(cursor.p, table, &byte, 1, Place::content, breaks, false);
  end_write(out, cursor);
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

void append_utf8(std::string& to, Cp932Table& table, std::span<const unsigned char> bytes) {
  const unsigned char* p = bytes.data();
  const std::size_t n = bytes.size();
  for (std::size_t i = 0; i < n;) {
    const Cp932Table::Entry* entry = &table.single[p[i]];
    std::size_t taken = 1;
    if ((entry->flags & Cp932Table::lead) != 0 && i + 1 < n) {
      entry = &pair(table, p[i], p[i + 1]);
      taken = (entry->flags & Cp932Table::one_byte) != 0 ? 1 : 2;
    }
    const std::size_t length = entry->flags & Cp932Table::length_bits;
    const auto first = static_cast<unsigned char>(entry->utf8[0]);
    const bool c1 =
        length == 2 && first == 0xC2 && static_cast<unsigned char>(entry->utf8[1]) < 0xA0;
    if ((length == 1 && (first < 0x20 || first == 0x7F)) || c1)
      to += ' ';
    else
      to.append(entry->utf8, length);
    i += taken;
  }
}

void put_search_form(Output& out, const std::string& plain) {
  const std::string folded = search_form(plain);
  if (folded == plain)
    return;
  put(out, "<div class=\"fold\" hidden>");
  put_escaped(out, folded);
  put(out, "</div>\n");
}

} // namespace zudezuv::site
