// The search form against ICU's own NFKC, from which its tables were made:
// every code point alone, and strings of the characters where composing
// and reordering happen, beside a table of what a reader of Japanese text
// types.
#include "search/search_form.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>
#include <vector>

namespace zudezuv {
namespace {

std::string utf8_of(char32_t c) {
  std::string out;
  icu::UnicodeString(static_cast<UChar32>(c)).toUTF8String(out);
  return out;
}

std::string icu_nfkc(const std::string& utf8) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfkc = icu::Normalizer2::getNFKCInstance(status);
  const icu::UnicodeString normal = nfkc->normalize(icu::UnicodeString::fromUTF8(utf8), status);
  EXPECT_TRUE(U_SUCCESS(status));
  std::string out;
  normal.toUTF8String(out);
  return out;
}

TEST(SearchForm, WhatAReaderTypes) {
  const struct {
    const char* text;
    const char* form;
  } cases[] = {
      {"ｶﾞｷﾞｸﾞ", "ガギグ"},       // half-width kana and their voiced marks composed
      {"ﾊﾟﾋﾟ", "パピ"},           // semi-voiced
      {"ＡＢＣ１２３", "ABC123"}, // full-width letters and digits
      {"ｱｲｳ ｴｵ", "アイウ エオ"},
      {"データベース", "データベース"}, // already in the form: unchanged
      {"㈱ ㍻ ①", "(株) 平成 1"},
      {"e\xCC\x81", "\xC3\xA9"},                    // e and a combining acute: é
      {"\xE3\x84\xB1\xE3\x85\x8F", "\xEA\xB0\x80"}, // compatibility jamo compose to a syllable
      {"plain ASCII, kept", "plain ASCII, kept"},
      {"", ""},
      {"\xFF"
       "a\xE3\x81",
       "\xEF\xBF\xBD"
       "a\xEF\xBF\xBD"}, // bytes of no character: U+FFFD each
  };
  for (const auto& c : cases) {
    EXPECT_EQ(search_form(c.text), c.form) << c.text;
    EXPECT_EQ(is_search_form(c.text), std::string_view(c.text) == c.form) << c.text;
  }
  // A NUL stays, and what follows it.
  EXPECT_EQ(search_form(std::string_view("a\0b", 3)), std::string("a\0b", 3));
}

TEST(SearchForm, EveryCodePointAsIcuGivesIt) {
  std::size_t differ = 0;
  for (char32_t c = 0; c < 0x110000; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF)
      continue;
    const std::string one = utf8_of(c);
    const std::string form = icu_nfkc(one);
    if (search_form(one) != form && ++differ < 10)
      ADD_FAILURE() << "U+" << std::hex << static_cast<unsigned>(c);
    // Said to be in the form only when it is.
    if (is_search_form(one) && form != one && ++differ < 10)
      ADD_FAILURE() << "U+" << std::hex << static_cast<unsigned>(c) << " is not in the form";
  }
  EXPECT_EQ(differ, 0u);
}

TEST(SearchForm, StringsOfMarksAndStartersAsIcuGivesThem) {
  // Starters that compose, marks of several classes, kana and their marks
  // in both widths, Hangul jamo and syllables, and characters that
  // decompose into marks.
  const std::vector<char32_t> pool = {
      'a',    'e',    'o',    'u',    'A',     'C',    ' ',    0x300,  0x301,  0x302,  0x308,
      0x323,  0x327,  0x328,  0x31B,  0x345,   0x344,  0x340,  0x0F73, 0x0F71, 0x0F72, 0x0F80,
      0x3099, 0x309A, 0x309B, 0x309C, 0xFF9E,  0xFF9F, 0xFF76, 0xFF8A, 0x304B, 0x30AB, 0x30CF,
      0x3046, 0x1100, 0x1161, 0x11A8, 0xAC00,  0xAC01, 0x3131, 0x314F, 0x212B, 0x1E0A, 0x1E0C,
      0x0112, 0xFB01, 0x2460, 0x3300, 0x1D15E, 0x05B0, 0x0591, 0x0627, 0x0653, 0x0CC6, 0x0CC2,
      0x0CD5, 0x0B47, 0x0B3E, 0x0DD9, 0x0DCF,  0x0DCA, 0x1B05, 0x1B35, 0xFFFD};
  std::mt19937 random(35);
  std::uniform_int_distribution<std::size_t> pick(0, pool.size() - 1);
  std::uniform_int_distribution<int> length(1, 8);
  std::size_t differ = 0;
  for (int i = 0; i < 200'000; ++i) {
    std::string text;
    for (int n = length(random); n > 0; --n)
      text += utf8_of(pool[pick(random)]);
    const std::string form = icu_nfkc(text);
    if (search_form(text) != form && ++differ < 10)
      ADD_FAILURE() << text << " gives " << search_form(text) << ", ICU " << form;
    if (is_search_form(text) && form != text && ++differ < 10)
      ADD_FAILURE() << text << " is not in the form";
  }
  EXPECT_EQ(differ, 0u);
}

} // namespace
} // namespace zudezuv
