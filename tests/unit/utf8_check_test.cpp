#include "json/utf8_check.h"
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace zudezuv::json {
namespace {

// Well-formed and ill-formed sequences at the edges of each range, and
// their replacements: one U+FFFD for each maximal part, the byte that
// cannot continue it read again.
TEST(Utf8Check, ReplacesEachMaximalPartOfABadSequence) {
  const std::string fffd = "\xEF\xBF\xBD";
  const struct {
    std::string_view text;
    std::string replaced; // empty: the text is valid
  } cases[] = {
      {"", ""},
      {{"a\0b", 3}, ""},
      {"\x7F", ""},
      {"\xC2\x80", ""},
      {"\xDF\xBF", ""},
      {"\xE0\xA0\x80", ""},
      {"\xED\x9F\xBF", ""},      // U+D7FF
      {"\xEF\xBF\xBF", ""},      // U+FFFF
      {"\xF0\x90\x80\x80", ""},  // U+10000
      {"\xF4\x8F\xBF\xBF", ""},  // U+10FFFF
      {"\x80", fffd},            // a continuation byte alone
      {"\xBF\x80", fffd + fffd}, // each alone
      {"\xC0\xAF", fffd + fffd}, // an overlong '/': C0 begins nothing
      {"\xC1\xBF", fffd + fffd},
      {"\xE0\x9F\xBF", fffd + fffd + fffd}, // overlong: E0 needs A0 to BF next
      {"\xED\xA0\x80", fffd + fffd + fffd}, // a surrogate
      {"\xF0\x8F\xBF\xBF", fffd + fffd + fffd + fffd},
      {"\xF4\x90\x80\x80", fffd + fffd + fffd + fffd}, // past U+10FFFF
      {"\xF5\x80", fffd + fffd},
      {"\xFF", fffd},
      {"\xC2", fffd},         // cut at the end
      {"\xE3\x81", fffd},     // two of three bytes: one replacement
      {"\xF0\x9F\x98", fffd}, // three of four
      {"\xE3\x81"
       "a",
       fffd + "a"}, // the byte that ends the part is kept
      {"\xE3\xE3\x81\x82", fffd + "\xE3\x81\x82"},
      {"x\xC3\xA9y\xFEz", "x\xC3\xA9y" + fffd + "z"},
  };
  for (const auto& c : cases) {
    const bool expect_valid = c.replaced.empty();
    EXPECT_EQ(is_valid_utf8(c.text), expect_valid) << testing::PrintToString(std::string(c.text));
    EXPECT_EQ(replace_invalid_utf8(c.text), expect_valid ? std::string(c.text) : c.replaced)
        << testing::PrintToString(std::string(c.text));
  }
}

// What the JSON library of the tests reads as UTF-8, and how it replaces
// what is not: for every text of two bytes that begins with one of 0x80 or
// over, and for texts of three and four bytes that begin with a lead byte
// of three or four, followed by bytes at the edges of the ranges.
TEST(Utf8Check, AgreesWithTheJsonLibrary) {
  using Json = nlohmann::json;
  const auto check = [](const std::string& text) {
    const Json value = text;
    std::string replaced = text;
    bool valid = true;
    try {
      (void)value.dump(-1, ' ', false, Json::error_handler_t::strict);
    } catch (const Json::type_error&) {
      valid = false;
      replaced = Json::parse(value.dump(-1, ' ', false, Json::error_handler_t::replace))
                     .get<std::string>();
    }
    ASSERT_EQ(is_valid_utf8(text), valid) << testing::PrintToString(text);
    ASSERT_EQ(replace_invalid_utf8(text), replaced) << testing::PrintToString(text);
  };
  for (unsigned a = 0x80; a < 256; ++a) {
    check(std::string(1, static_cast<char>(a)));
    for (unsigned b = 0; b < 256; ++b)
      check({static_cast<char>(a), static_cast<char>(b)});
  }
  const unsigned char leads[] = {0xE0, 0xE1, 0xEC, 0xED, 0xEE, 0xEF, 0xF0, 0xF1, 0xF3, 0xF4, 0xF5};
  const unsigned char edges[] = {0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0,
                                 0xBF, 0xC0, 0xC2, 0xE0, 0xF0, 0xFF};
  for (const unsigned char lead : leads) {
    for (const unsigned char b : edges) {
      for (const unsigned char c : edges) {
        const std::string three = {static_cast<char>(lead), static_cast<char>(b),
                                   static_cast<char>(c)};
        check(three);
        for (const unsigned char d : edges)
          check(three + static_cast<char>(d));
      }
    }
  }
}

} // namespace
} // namespace zudezuv::json
