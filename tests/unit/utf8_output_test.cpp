#include "encoding/text_decoding.h"
#include "fixture/reference_decoding.h"
#include "fixture/reference_reading.h"
#include "output/output.h"
#include "output/utf8_form.h"
#include "unit/vector_paths.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zudezuv {
namespace {

using fixture::decode_text;

struct Conversion {
  std::string bytes; // as a listing puts them in the buffer, CR LF line ends and all
  std::string utf8;  // as the UTF-8 form writes them
};

// ASCII and its two bytes that Shift-JIS reads otherwise, double-byte and
// single-byte kana and kanji, the NEC and IBM extensions and the
// user-defined area, every kind of bad byte (none stops the conversion), a
// lead byte that ends the output, and each line end.
const std::vector<Conversion> conversions = {
    {"plain ASCII", "plain ASCII"},
    {"\x5C\x7E", "\\~"},
    {"\x93\xFA\x96\x7B\x8C\xEA", "日本語"},
    {"\x82\xA0\x83\x41", "あア"},
    {"\xB1\xDD\xDF", "ｱﾝﾟ"},
    {"\x81\x60\x81\x7C", "～－"},
    {"\x87\x40\x87\x90", "①≒"},            // NEC row 13
    {"\xED\x40\xFA\x40\xFA\x5C", "纊ⅰ纊"}, // NEC-selected IBM and IBM extensions
    {"\xF0\x40\xF9\xFC", "\uE000\uE757"},  // the user-defined area
    {"A\x80"
     "B\xA0"
     "C\xFD\xFE\xFF",
     "A\uFFFDB\uFFFDC\uFFFD\uFFFD\uFFFD"},
    {"\x81\x20Z", "\uFFFD Z"},        // a second byte that cannot follow the lead
    {"\x81\x0D\x0A", "\uFFFD\n"},     // a lead byte that ends a line
    {"\x85\x40", "\uFFFD@"},          // a pair that is no character
    {"\x82\x82\xA0", "\uFF42\uFFFD"}, // a lead byte's value as a second byte
    {"\x93", "\uFFFD"},               // a lead byte that ends the output
    {"a\r\nb\r\n", "a\nb\n"},
    {"a\rb\r", "a\rb\r"}, // a lone CR stays, at the end too
    {"a\r\r\n\n", "a\r\n\n"},
    {std::string("\0\x1A\x7F", 3), std::string("\0\x1A\x7F", 3)},
};

// Where two long texts first differ, for a message of a useful length.
std::string first_difference(const std::string& got, const std::string& expected) {
  std::size_t i = 0;
  while (i < got.size() && i < expected.size() && got[i] == expected[i])
    ++i;
  if (i == got.size() && i == expected.size())
    return "";
  return "at " + std::to_string(i) + ": got " + testing::PrintToString(got.substr(i, 12)) +
         ", expected " + testing::PrintToString(expected.substr(i, 12));
}

class Utf8Output : public EachVectorPath {};
EACH_CONVERTER_PATH(Utf8Output);

// `out` in UTF-8 form, converting the way of the test running, with
// a table of that way's own (whose rows are asked as that way meets them).
void use_tested_path(Output& out) {
  static Utf8Form forms[3];
  const VectorPath path = Utf8Output::GetParam();
  Utf8Form& form = forms[static_cast<int>(path)];
  use_utf8(out, form);
  form.table.path = path;
}

// An Output in UTF-8 form writing to `memory`.
Output& utf8_output(std::string& memory) {
  static Output out; // 64 KiB: not on the stack
  attach_memory(out, memory);
  use_tested_path(out);
  return out;
}

// The conversion of `bytes`, after `filler` bytes of ASCII, by an Output in
// UTF-8 form.
std::string convert_through_output(const std::string& bytes, std::size_t filler = 0) {
  std::string memory;
  Output& out = utf8_output(memory);
  const std::string before(filler, 'x');
  put_crlf_text(out, before.data(), before.size());
  put_crlf_text(out, bytes.data(), bytes.size());
  EXPECT_TRUE(finish(out));
  return memory;
}

TEST_P(Utf8Output, ConvertsCodePage932WithCrLfAsLf) {
  for (const Conversion& c : conversions)
    EXPECT_EQ(convert_through_output(c.bytes), c.utf8) << testing::PrintToString(c.bytes);
}

// Each case cut at each of its bytes by the edge of the output buffer: a
// character or a CR LF split between two buffers is converted whole.
TEST_P(Utf8Output, ABufferEdgeInsideACharacterChangesNothing) {
  for (const Conversion& c : conversions) {
    // At the edge of the first buffer and of the second, which begins with
    // the byte held from the first.
    for (const std::size_t edge : {Output::capacity, 2 * Output::capacity}) {
      for (std::size_t cut = 1; cut < c.bytes.size(); ++cut) {
        const std::size_t filler = edge - cut;
        EXPECT_EQ(first_difference(convert_through_output(c.bytes, filler),
                                   std::string(filler, 'x') + c.utf8),
                  "")
            << testing::PrintToString(c.bytes) << " cut after " << cut << " of the buffer at "
            << edge;
      }
    }
  }
}

// The same at the edges between the pieces that a buffer is converted in,
// with text after it in the buffer (which a lead byte at a case's end
// pairs with): the piece's last block reads on into the next piece, and a
// pair or a CR LF across the edge is taken whole by either piece.
TEST_P(Utf8Output, APieceEdgeInsideACharacterChangesNothing) {
  const std::string after(100, 'z');
  for (const Conversion& c : conversions) {
    for (const std::size_t edge : {Utf8Form::piece, 3 * Utf8Form::piece}) {
      for (std::size_t cut = 0; cut <= c.bytes.size(); ++cut) {
        const std::size_t filler = edge - cut;
        EXPECT_EQ(
            first_difference(convert_through_output(c.bytes + after, filler),
                             fixture::utf8_form_of(std::string(filler, 'x') + c.bytes + after)),
            "")
            << testing::PrintToString(c.bytes) << " cut after " << cut << " of the piece at "
            << edge;
      }
    }
  }
}

// Pseudo-random numbers, the same on every run.
struct Lcg {
  std::uint32_t seed = 1;
  std::uint32_t operator()() {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  }
};

// A long text of every kind of byte in runs, lead bytes and CRs most of all.
std::string long_mixed_text() {
  std::string bytes;
  Lcg next;
  static const char picks[] = "\x81\x82\x83\x88\x9F\xE0\xED\xFA\xFC\r\n@A~\x7F\x80\xA0\xB1\xFD";
  while (bytes.size() < 40 * Output::capacity) {
    const std::uint32_t r = next();
    const std::size_t run = 1 + r % 40;
    for (std::size_t i = 0; i < run; ++i)
      bytes += (r >> 7) % 3 == 0 ? static_cast<char>(next()) : picks[next() % (sizeof picks - 1)];
  }
  return bytes;
}

// The same UTF-8 as iconv gives reading it byte by byte, each CR LF as LF.
TEST_P(Utf8Output, LongMixedTextConvertsAsIconvReadsIt) {
  const std::string bytes = long_mixed_text();
  EXPECT_EQ(first_difference(convert_through_output(bytes), fixture::utf8_form_of(bytes)), "");
}

// Buffers flushed before they are full, as a line that does not fit the
// room left flushes them, and as the messages on standard error do: the
// buffers then have every length, the shortest of one byte, and the edges
// between them fall anywhere. The text converts as one all the same.
TEST_P(Utf8Output, BuffersFlushedBeforeTheyAreFullConvertAsOneText) {
  const std::string bytes = long_mixed_text();
  std::string memory;
  Output& out = utf8_output(memory);
  Lcg next;
  for (std::size_t at = 0; at < bytes.size();) {
    const std::uint32_t r = next();
    const std::size_t n = std::min<std::size_t>(1 + r % 300, bytes.size() - at);
    if (r % 16 == 0) {
      flush(out);
    } else {
      Cursor c = begin_write<300>(out); // flushes when fewer than 300 bytes are left
      end_write(out, c);
    }
    put_crlf_text(out, bytes.data() + at, r % 5 == 0 ? 1 : n);
    at += r % 5 == 0 ? 1 : n;
  }
  ASSERT_TRUE(finish(out));
  EXPECT_EQ(first_difference(memory, fixture::utf8_form_of(bytes)), "");
}

// Runs of double-byte codes, which the converter takes a run at a time,
// placed at every offset about the edges of its 64-byte blocks: each of
// several lengths (one pair, a block's worth, more than a block holds),
// with at each place of the run a code that the run's quick way does not
// take (a two-byte UTF-8 symbol, a pair that is no character, a pair of a
// lead byte's row not met before, a half-width kana, a CR LF, forty
// half-width kana, more single bytes to look up than a block's quick way
// takes), and ending with a CR LF or a lone CR. Each converts as iconv
// reads it.
TEST_P(Utf8Output, RunsOfDoubleByteCodesAboutTheBlockEdges) {
  const std::string kanji = "\x88\x9F";         // the first level-1 kanji
  const std::string others[] = {"\x81\x7E",     // U+00D7, two bytes of UTF-8
                                "\x85\x40",     // no character: U+FFFD and '@'
                                "\xEA\xA4",     // a row met here first
                                "\xB1\x88\x9F", // a half-width kana before a pair
                                "\r\n",         std::string(40, '\xB1')};
  std::string bytes;
  for (const std::size_t offset : {0, 1, 31, 62, 63, 64, 65}) {
    for (const std::size_t length : {1, 2, 31, 32, 33, 40}) {
      for (std::size_t other = 0; other <= std::size(others); ++other) {
        for (std::size_t place = 0; place < length; place += other == 0 ? length : 7) {
          bytes.assign(offset, 'a');
          for (std::size_t i = 0; i < length; ++i)
            bytes += other > 0 && i == place ? others[other - 1] : kanji;
          bytes += length % 2 == 0 ? "\r\n" : "\r";
          bytes.append(200, 'z'); // so that every run lies in blocks, not in the last bytes
          EXPECT_EQ(first_difference(convert_through_output(bytes), fixture::utf8_form_of(bytes)),
                    "")
              << "offset " << offset << ", " << length << " pairs, other " << other << " at "
              << place;
        }
      }
    }
  }
}

// Each pair of the kana's rows and of the rows about them, second bytes
// 0x40 to 0xFC (the kana's first and last and the bytes either side, 0x7F
// no character), alone among kanji in a block of pairs as Japanese text
// is, at each offset: the kana's UTF-8 worked out where the table has them
// in order, and looked up where it does not, is iconv's.
TEST_P(Utf8Output, EachPairOfTheKanaRowsInABlockOfPairs) {
  std::string kanji;
  for (int i = 0; i < 20; ++i)
    kanji += i == 9 ? "\r\n" : "\x88\x9F";
  for (const bool in_order : {true, false}) {
    for (const unsigned lead : {0x81u, 0x82u, 0x83u, 0x84u}) {
      for (unsigned second = 0x40; second <= 0xFC; ++second) {
        for (std::size_t offset = 0; offset < 4; ++offset) {
          const std::string text = std::string(offset, 'x') + kanji + static_cast<char>(lead) +
                                   static_cast<char>(second) + kanji + std::string(200, 'z');
          std::string memory;
          Output& out = utf8_output(memory);
          Cp932Table& table = out.utf8->table;
          ASSERT_TRUE(table.kana_in_order || !in_order) << "the built table's kana";
          table.kana_in_order = in_order;
          put_crlf_text(out, text.data(), text.size());
          EXPECT_TRUE(finish(out));
          table.kana_in_order = true;
          EXPECT_EQ(first_difference(memory, fixture::utf8_form_of(text)), "")
              << (in_order ? "worked out: " : "looked up: ") << std::hex << lead << ' ' << second
              << ", offset " << offset;
        }
      }
    }
  }
}

// Plain text whose only stops are its line ends, at every place about the
// edges of the converter's 64-byte blocks (a CR as a block's last byte, its
// LF the next block's first): each CR LF leaves as LF, a lone CR as CR.
TEST_P(Utf8Output, LineEndsInPlainTextAboutTheBlockEdges) {
  for (std::size_t at = 0; at < 130; ++at) {
    for (const std::string_view line_end : {"\r\n", "\r", "\r\r\n", "\r\n\r\n"}) {
      std::string bytes(at, 'a');
      bytes += line_end;
      bytes += "bcdefgh\r\n";
      bytes.append(200, 'z');
      EXPECT_EQ(first_difference(convert_through_output(bytes), fixture::utf8_form_of(bytes)), "")
          << testing::PrintToString(line_end) << " at " << at;
    }
  }
}

// The most UTF-8 that a piece can give: a lead byte held from the buffer
// before, whose pair with the next byte is no character (U+FFFD), that
// byte a half-width kana, and then bytes that give U+FFFD each, a buffer
// of them. (Run under the address sanitizer, a room too small shows.)
TEST_P(Utf8Output, AHeldByteBeforeABufferOfTheLongestUtf8) {
  const std::string bytes = "\x81\xB1" + std::string(Output::capacity, '\xFD');
  EXPECT_EQ(first_difference(convert_through_output(bytes, Output::capacity - 1),
                             std::string(Output::capacity - 1, 'x') + fixture::utf8_form_of(bytes)),
            "");
}

TEST_P(Utf8Output, LineFeedsPutThroughTheOutputLeaveAsLf) {
  static Output out;
  std::string memory;
  attach_memory(out, memory);
  use_tested_path(out);
  put(out, "a\n\x82\xA0");
  put_line_end(out);
  put(out, '\n');
  ASSERT_TRUE(finish(out));
  EXPECT_EQ(memory, "a\nあ\n\n");
}

// Every byte and every pair of bytes: the table gives what the decoder
// gives, U+FFFD for U+FFFD. 9,604 pairs are characters, 398 of which come
// back as other bytes (figures of glibc's converter).
TEST(Cp932Table, EveryByteAndPairDecodesAsTheDecoderHasIt) {
  Cp932Table table;
  open_table(table, true);
  fill_rows(table);
  Decoder decoder;
  open_decoder(decoder, "CP932");
  std::string expected;
  int characters = 0;
  int not_reversible = 0;
  for (unsigned b = 0; b < 256; ++b) {
    const std::string one(1, static_cast<char>(b));
    decode_text(decoder, one, expected);
    const Cp932Table::Entry& single = table.single[b];
    EXPECT_EQ(std::string(single.utf8, single.flags & Cp932Table::length_bits), expected) << b;
    if (!(single.flags & Cp932Table::lead))
      continue;
    for (unsigned second = 0; second < 256; ++second) {
      const std::string two = one + static_cast<char>(second);
      decode_text(decoder, two, expected);
      const Cp932Table::Entry& entry =
          pair(table, static_cast<unsigned char>(b), static_cast<unsigned char>(second));
      std::string got(entry.utf8, entry.flags & Cp932Table::length_bits);
      if (entry.flags & Cp932Table::one_byte) {
        std::string rest;
        decode_text(decoder, two.substr(1), rest);
        got += rest;
      } else {
        ++characters;
        not_reversible += (entry.flags & Cp932Table::not_reversible) != 0;
        // No pair gives a byte below 0x80, which the export escapes only
        // in single bytes.
        EXPECT_GE(static_cast<unsigned char>(entry.utf8[0]), 0x80) << b << " " << second;
      }
      EXPECT_EQ(got, expected) << b << " " << second;
    }
  }
  EXPECT_EQ(characters, 9604);
  EXPECT_EQ(not_reversible, 398);
}

TEST(Cp932Table, TellsWhichCodesDoNotReencodeToThemselves) {
  Cp932Table table;
  open_table(table, true);
  const struct {
    std::string bytes;
    bool exact;
  } cases[] = {
      {"", true},
      {"ABC\x5C\x7E\r\n", true},
      {"\x93\xFA\xB1\x87\x40\xFA\x40\xF0\x40", true},
      {"\x87\x90", false}, // NEC row 13 duplicate of 0x81E0
      {"\xED\x40", false}, // NEC-selected IBM extension, comes back as 0xFA5C
      {"\xFA\x4A", false}, // IBM extension duplicate of a NEC row 13 character
      {"A\x80", false},
      {"\x81\x20", false},
      {"\x93", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(fixture::reencodes_exactly(table, c.bytes), c.exact)
        << testing::PrintToString(c.bytes);
}

} // namespace
} // namespace zudezuv
