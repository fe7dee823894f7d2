#include "encoding/cp932_converter.h"
#include "encoding/text_decoding.h"
#include "fixture/reference_decoding.h"

#include <cstring>
#include <gtest/gtest.h>
#include <span>
#include <string>
#include <vector>

namespace zudezuv {
namespace {

using fixture::begin_text;
using fixture::decode_piece;
using fixture::decode_text;
using fixture::end_text;
using fixture::TextStream;

struct Case {
  std::string bytes; // code page 932
  std::string utf8;
  bool clean;
};

// The characters where CP932 differs from plain Shift-JIS, double-byte and
// single-byte katakana text, and each kind of bad byte: one that begins no
// character, a lead byte before a byte that cannot follow it (the second
// byte is then read on its own), and a lead byte that the text ends on.
const std::vector<Case> cases = {
    {"", "", true},
    {"ABC", "ABC", true},
    {"\x5C\x7E", "\\~", true},
    {"\x81\x60\x81\x7C\x81\x5F", "\uFF5E\uFF0D\uFF3C", true},
    {"\x93\xFA\x96\x7B\x8C\xEA", "日本語", true},
    {"\xB1\xDD", "ｱﾝ", true},
    {std::string("A\0B", 3), std::string("A\0B", 3), true},
    {"A\x80"
     "B",
     "A\uFFFDB", false},
    {"\xA0\xFD\xFE\xFF", "\uFFFD\uFFFD\uFFFD\uFFFD", false},
    {"\x81\x20Z", "\uFFFD Z", false},
    {"\x93\xFA\x82", "日\uFFFD", false},
};

class Cp932 : public testing::Test {
protected:
  void SetUp() override { open_decoder(decoder, "CP932"); }
  Decoder decoder;
};

TEST_F(Cp932, WholeTextsDecodeWithEachBadByteReplaced) {
  std::string utf8;
  for (const Case& c : cases) {
    EXPECT_EQ(decode_text(decoder, c.bytes, utf8), c.clean) << testing::PrintToString(c.bytes);
    EXPECT_EQ(utf8, c.utf8) << testing::PrintToString(c.bytes);
  }
}

// A text split anywhere into pieces decodes as it does whole: a character
// cut between two pieces is decoded whole, a bad byte at either side of a
// cut is still one U+FFFD.
TEST_F(Cp932, PiecesCutAnywhereDecodeAsTheWholeText) {
  auto bytes_of = [](const std::string& s, std::size_t from, std::size_t n) {
    return std::span<const unsigned char>(reinterpret_cast<const unsigned char*>(s.data()) + from,
                                          n);
  };
  for (const Case& c : cases) {
    for (std::size_t cut = 0; cut <= c.bytes.size(); ++cut) {
      TextStream stream;
      std::string utf8;
      begin_text(decoder, stream);
      decode_piece(decoder, stream, bytes_of(c.bytes, 0, cut), utf8);
      decode_piece(decoder, stream, bytes_of(c.bytes, cut, 0), utf8); // an empty piece between
      decode_piece(decoder, stream, bytes_of(c.bytes, cut, c.bytes.size() - cut), utf8);
      end_text(decoder, stream, utf8);
      EXPECT_EQ(utf8, c.utf8) << testing::PrintToString(c.bytes) << " cut at " << cut;
      EXPECT_EQ(stream.clean, c.clean) << testing::PrintToString(c.bytes) << " cut at " << cut;
    }
    TextStream stream;
    std::string utf8;
    begin_text(decoder, stream);
    for (std::size_t i = 0; i < c.bytes.size(); ++i)
      decode_piece(decoder, stream, bytes_of(c.bytes, i, 1), utf8);
    end_text(decoder, stream, utf8);
    EXPECT_EQ(utf8, c.utf8) << testing::PrintToString(c.bytes) << " byte by byte";
  }
}

TEST_F(Cp932, ALeadByteLeftFromOneTextDoesNotReachTheNext) {
  TextStream stream;
  std::string utf8;
  begin_text(decoder, stream);
  decode_piece(decoder, stream,
               std::span<const unsigned char>(reinterpret_cast<const unsigned char*>("\x93"), 1),
               utf8);
  begin_text(decoder, stream);
  decode_piece(decoder, stream,
               std::span<const unsigned char>(reinterpret_cast<const unsigned char*>("\xFA"), 1),
               utf8);
  end_text(decoder, stream, utf8);
  EXPECT_EQ(utf8, "\uFFFD");
}

// The table that the build asked of the converter is what the converter
// gives now, with and without reversibility: every single byte as opened,
// and every pair of every lead byte once its row is set.
TEST(Cp932Table, EveryEntryIsWhatTheConverterGives) {
  for (const bool reversibility : {false, true}) {
    AskedCp932 asked;
    ask_cp932(asked, reversibility);
    Cp932Table table;
    open_table(table, reversibility);
    int leads = 0;
    for (unsigned b = 0; b < 256; ++b) {
      EXPECT_EQ(std::memcmp(&table.single[b], &asked.single[b], sizeof asked.single[b]), 0)
          << "byte " << b << ", reversibility " << reversibility;
      leads += (asked.single[b].flags & Cp932Table::lead) != 0;
    }
    EXPECT_GT(leads, 0);
    fill_rows(table);
    for (unsigned b = 0; b < 256; ++b) {
      if (!(asked.single[b].flags & Cp932Table::lead))
        continue;
      EXPECT_EQ(table.single[b].flags, asked.single[b].flags & ~Cp932Table::row_missing);
      for (unsigned second = 0; second < 256; ++second) {
        const std::size_t at = b << 8 | second;
        EXPECT_EQ(std::memcmp(&table.pairs[at], &asked.pairs[at], sizeof asked.pairs[at]), 0)
            << "pair " << b << " " << second << ", reversibility " << reversibility;
      }
    }
  }
}

} // namespace
} // namespace zudezuv
