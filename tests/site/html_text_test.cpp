// Host text in pages: escaped, decoded as the listings' UTF-8 form decodes
// it, damaged bytes and control bytes shown as signs with their values.
#include "fixture/fixture.h"
#include "site/html_text.h"
#include "site/site.h"

#include <gtest/gtest.h>
#include <string>

namespace zudezuv::site {
namespace {

// The table as the listings open it, which the pages take a byte at a
// time, and the site's, which the block converter takes: both must give the
// same bytes.
struct Table {
  Cp932Table table;
  explicit Table(bool site) {
    if (site)
      open_site_table(table);
    else
      open_table(table);
  }
};

Cp932Table& bytewise_table() {
  static Table shared(false);
  return shared.table;
}

Cp932Table& table() {
  static Table shared(true);
  return shared.table;
}

std::string html(std::string_view bytes, Place place, Breaks breaks = Breaks::none,
                 Cp932Table& with = table()) {
  std::string memory;
  Output out;
  attach_memory(out, memory, LineEnds::lf);
  put_host_text(out, with, bytes, place, breaks);
  finish(out);
  return memory;
}

TEST(HostTextInPages, EscapesDecodesAndMarks) {
  struct Case {
    std::string bytes;
    Place place;
    Breaks breaks;
    std::string expected;
  };
  const Case cases[] = {
      {"<script>alert('x')</script>", Place::content, Breaks::none,
       "&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;"},
      {"a\"b&c", Place::attribute, Breaks::none, "a&quot;b&amp;c"},
      {fixture::cp932("山田です"), Place::content, Breaks::none, "山田です"},
      // A byte that begins no character, in content and in an attribute.
      {"A\x80Z", Place::content, Breaks::none,
       "A<span class=\"bad\" title=\"0x80\">\xEF\xBF\xBD</span>Z"},
      {"A\x80Z", Place::attribute, Breaks::none, "A\xEF\xBF\xBDZ"},
      // A lead byte at the end, and one whose second byte is no trail byte:
      // the second byte is read again on its own.
      {"A\x82", Place::content, Breaks::none,
       "A<span class=\"bad\" title=\"0x82\">\xEF\xBF\xBD</span>"},
      {"\x82<", Place::attribute, Breaks::none, "\xEF\xBF\xBD&lt;"},
      // Control bytes as their signs; a tab stays.
      {std::string("a\0b\x1B\x7F\tc", 7), Place::content, Breaks::none,
       "a<span class=\"ctl\" title=\"0x00\">\xE2\x90\x80</span>b"
       "<span class=\"ctl\" title=\"0x1B\">\xE2\x90\x9B</span>"
       "<span class=\"ctl\" title=\"0x7F\">\xE2\x90\xA1</span>\tc"},
      // A field has no lines: a line feed is a control byte like any other.
      {"a\nb", Place::attribute, Breaks::none,
       "a\xE2\x90\x8A"
       "b"},
      // In a text with lines, CR LF and a lone LF end a line; a lone CR does not.
      {"a\r\nb\nc\rd", Place::content, Breaks::line_end,
       "a\nb\nc<span class=\"ctl\" title=\"0x0D\">\xE2\x90\x8D</span>d"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(html(c.bytes, c.place, c.breaks), c.expected) << c.bytes;
    EXPECT_EQ(html(c.bytes, c.place, c.breaks, bytewise_table()), c.expected) << c.bytes;
  }
}

// Texts of every length up to a few blocks, of ASCII, markup, kanji, kana of
// both widths, controls and broken pairs: the block converter gives what
// the byte-at-a-time way gives.
TEST(HostTextInPages, BlocksGiveWhatBytesGive) {
  const std::string pieces[] = {"a",
                                "Z ",
                                "<",
                                "&",
                                "\"",
                                "'",
                                "\t",
                                "\r\n",
                                "\n",
                                "\r",
                                std::string(1, '\0'),
                                "\x7F",
                                "\x80",
                                "\xA0",
                                "\xB1\xB2",
                                fixture::cp932("漢字"),
                                fixture::cp932("ひらがな"),
                                "\x82",
                                "\x81\x7F",
                                "\xFD",
                                fixture::cp932("ＡＢＣ")};
  std::uint32_t state = 7;
  for (int text = 0; text < 3000; ++text) {
    std::string bytes;
    const std::size_t length = static_cast<std::size_t>(text % 300);
    while (bytes.size() < length) {
      state = state * 1103515245u + 12345u;
      const std::size_t pick = (state >> 16) % (2 * std::size(pieces));
      bytes += pick < std::size(pieces) ? pieces[pick] : "plain text ";
    }
    for (const Breaks breaks : {Breaks::none, Breaks::line_end})
      for (const Place place : {Place::content, Place::attribute})
        ASSERT_EQ(html(bytes, place, breaks), html(bytes, place, breaks, bytewise_table()))
            << bytes;
  }
}

// A text in pieces gives what it gives whole, wherever it is cut: a
// character or a CR LF across two pieces is one.
TEST(HostTextInPages, PiecesDecodeAsTheWhole) {
  const std::string text =
      fixture::cp932("山田") + "\r\n<a>\x81\r\r\n" + fixture::cp932("です") + "\x82";
  const std::string whole = html(text, Place::content, Breaks::line_end);
  for (std::size_t cut = 0; cut <= text.size(); ++cut) {
    std::string memory;
    Output out;
    attach_memory(out, memory, LineEnds::lf);
    HostTextStream stream;
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    put_host_piece(out, table(), stream, std::span(p, cut), Breaks::line_end);
    put_host_piece(out, table(), stream, std::span(p + cut, text.size() - cut), Breaks::line_end);
    end_host_text(out, table(), stream, Breaks::line_end);
    finish(out);
    EXPECT_EQ(memory, whole) << "cut at " << cut;
  }
}

TEST(HostTextInPages, UrlSegmentsKeepOnlyUnreservedBytes) {
  std::string memory;
  Output out;
  attach_memory(out, memory, LineEnds::lf);
  put_url_segment(out, "A%2F b#?\"\x82.txt");
  finish(out);
  EXPECT_EQ(memory, "A%252F%20b%23%3F%22%82.txt");
}

} // namespace
} // namespace zudezuv::site
