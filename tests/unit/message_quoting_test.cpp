// How a message shows a text from outside: escaped so that it cannot act on
// the terminal or break the message's line, and UTF-8 shown as it is only
// where the messages' character set is UTF-8.
#include "common/diagnostics.h"

#include <gtest/gtest.h>
#include <string>
#include <string_view>

namespace zudezuv {
namespace {

using namespace std::string_view_literals;

struct QuoteCase {
  std::string_view text;
  std::string_view in_ascii; // quote(text) when the messages are ASCII
  std::string_view in_utf8;  // quote(text) when they are UTF-8
  // Where quote_if_needed leaves it as it is.
  enum { quoted, plain_in_utf8, plain } if_needed;
};

const QuoteCase quote_cases[] = {
    {"BBS/", "'BBS/'", "'BBS/'", QuoteCase::plain},
    {"", "''", "''", QuoteCase::quoted},
    {"My Board", "'My Board'", "'My Board'", QuoteCase::quoted},
    {"X\033]0;title\a\rY\nZ", R"('X\033]0;title\a\rY\nZ')", R"('X\033]0;title\a\rY\nZ')",
     QuoteCase::quoted},
    {"\t\b\v\f", R"('\t\b\v\f')", R"('\t\b\v\f')", QuoteCase::quoted},
    {"\x01\x1f\x7f", R"('\001\037\177')", R"('\001\037\177')", QuoteCase::quoted},
    {"A\0B"sv, R"('A\000B')", R"('A\000B')", QuoteCase::quoted},
    {"it's", R"('it\'s')", R"('it\'s')", QuoteCase::quoted},
    {"C:\\KIV", R"('C:\\KIV')", R"('C:\\KIV')", QuoteCase::quoted},
    // Shift-JIS is no text in either character set: 0x83 0x65 is a katakana.
    {"\x83\x65", R"('\203e')", R"('\203e')", QuoteCase::quoted},
    // Two kanji in UTF-8.
    {"\xe6\x97\xa5\xe6\x9c\xac", R"('\346\227\245\346\234\254')", "'\xe6\x97\xa5\xe6\x9c\xac'",
     QuoteCase::plain_in_utf8},
    {"\xf0\x9f\x98\x80", R"('\360\237\230\200')", "'\xf0\x9f\x98\x80'", QuoteCase::plain_in_utf8},
    // C1 controls (0x9B is a terminal's CSI) and the line separators.
    {"\302\2332J", R"('\302\2332J')", R"('\302\2332J')", QuoteCase::quoted},
    {"\xe2\x80\xa8", R"('\342\200\250')", R"('\342\200\250')", QuoteCase::quoted},
    {"\xe2\x80\xa9", R"('\342\200\251')", R"('\342\200\251')", QuoteCase::quoted},
    // Malformed UTF-8: overlong, a surrogate, past U+10FFFF, cut short,
    // a continuation byte alone, a lead byte followed by ASCII.
    {"\xc0\xaf", R"('\300\257')", R"('\300\257')", QuoteCase::quoted},
    {"\xed\xa0\x80", R"('\355\240\200')", R"('\355\240\200')", QuoteCase::quoted},
    {"\xf4\x90\x80\x80", R"('\364\220\200\200')", R"('\364\220\200\200')", QuoteCase::quoted},
    {"\xe6\x97", R"('\346\227')", R"('\346\227')", QuoteCase::quoted},
    {"\x80", R"('\200')", R"('\200')", QuoteCase::quoted},
    {"\346A", R"('\346A')", R"('\346A')", QuoteCase::quoted},
};

class MessageQuoting : public ::testing::Test {
protected:
  void TearDown() override { run_diagnostics().utf8_messages = false; }
};

TEST_F(MessageQuoting, EscapesWhatIsNoTextOfTheCharacterSet) {
  for (const bool utf8 : {false, true}) {
    run_diagnostics().utf8_messages = utf8;
    for (const QuoteCase& c : quote_cases) {
      const std::string_view quoted = utf8 ? c.in_utf8 : c.in_ascii;
      SCOPED_TRACE(testing::Message() << (utf8 ? "UTF-8: " : "ASCII: ") << quoted);
      EXPECT_EQ(quote(c.text), quoted);
      const bool plain =
          c.if_needed == QuoteCase::plain || (utf8 && c.if_needed == QuoteCase::plain_in_utf8);
      EXPECT_EQ(quote_if_needed(c.text), plain ? std::string(c.text) : std::string(quoted));
    }
  }
}

// A locale's name says UTF-8 by its codeset, in any case, with or without
// the '-', before any modifier; nothing else counts.
TEST(LocaleName, ItsCodesetSaysUtf8) {
  const struct {
    const char* name;
    bool utf8;
  } cases[] = {
      {"ja_JP.UTF-8", true}, {"en_US.utf8", true},    {"de_DE.Utf-8@euro", true},
      {"C.UTF-8", true},     {"ja_JP.eucJP", false},  {"ja_JP.SJIS", false},
      {"UTF-8", false},      {"ja_JP", false},        {"C", false},
      {"", false},           {"ja_JP.UTF-16", false}, {"ja_JP.UTF-8x", false},
      {"x.UTF_8", false},    {"ja_JP.@UTF-8", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(locale_name_is_utf8(c.name), c.utf8) << c.name;
}

} // namespace
} // namespace zudezuv
