#include "json/host_text.h"
#include "json/json_writer.h"
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <string_view>

namespace zudezuv::json {
namespace {

std::string escaped(std::string_view text) {
  std::string out(escaped_room(text.size()), '\0');
  out.resize(
      static_cast<std::size_t>(escape_into(out.data(), text.data(), text.size()) - out.data()));
  return out;
}

// The bytes whose escaped form differs from the byte, and some that keep
// their own (0x7F and the bytes of UTF-8 among them), each at every place of
// runs around the scan's sixteen-byte width, after and before plain bytes.
TEST(JsonWriter, EscapesOnlyQuoteBackslashAndControlBytes) {
  const struct {
    char byte;
    std::string_view written;
  } cases[] = {
      {'"', "\\\""},       {'\\', "\\\\"},      {'\b', "\\b"},       {'\t', "\\t"},
      {'\n', "\\n"},       {'\f', "\\f"},       {'\r', "\\r"},       {'\0', "\\u0000"},
      {'\x01', "\\u0001"}, {'\x0B', "\\u000B"}, {'\x1A', "\\u001A"}, {'\x1F', "\\u001F"},
      {' ', " "},          {'/', "/"},          {'\x7F', "\x7F"},    {'\x80', "\x80"},
      {'\xE3', "\xE3"},    {'\xFF', "\xFF"},
  };
  for (const auto& c : cases) {
    for (std::size_t size = 1; size <= 40; ++size) {
      for (std::size_t at = 0; at < size; ++at) {
        std::string text(size, 'a');
        text[at] = c.byte;
        const std::string expected =
            std::string(at, 'a') + std::string(c.written) + std::string(size - at - 1, 'a');
        ASSERT_EQ(escaped(text), expected)
            << "byte " << int(static_cast<unsigned char>(c.byte)) << " at " << at << " of " << size;
      }
    }
  }
  EXPECT_EQ(escaped(""), "");
  EXPECT_EQ(escaped("\"\"\\\n"), "\\\"\\\"\\\\\\n");
}

TEST(JsonWriter, WritesObjectsWithoutSpaces) {
  RecordBuffer buffer;
  Writer writer(buffer);
  writer.start_object();
  writer.key("s");
  writer.string("a\"b");
  writer.key("empty");
  writer.string("");
  writer.key("inner");
  writer.start_object();
  writer.key("min");
  writer.number(std::numeric_limits<std::int64_t>::min());
  writer.key("zero");
  writer.number(std::int64_t{0});
  writer.end_object();
  writer.key("none");
  writer.start_object();
  writer.end_object();
  writer.key("max");
  writer.number(std::numeric_limits<std::uint64_t>::max());
  writer.key("t");
  writer.boolean(true);
  writer.key("f");
  writer.boolean(false);
  writer.key("n");
  writer.null();
  writer.key("raw");
  writer.raw("\"");
  writer.end_object();
  EXPECT_EQ(buffer.view(),
            "{\"s\":\"a\\\"b\",\"empty\":\"\",\"inner\":{\"min\":-9223372036854775808,"
            "\"zero\":0},\"none\":{},\"max\":18446744073709551615,\"t\":true,"
            "\"f\":false,\"n\":null,\"raw\":\"}");

  // Reset starts a new record at the end of what the buffer holds, and a
  // record larger than the buffer's first room is kept whole.
  buffer.clear();
  writer.reset(buffer);
  writer.start_object();
  const std::string long_text(10000, 'x');
  writer.key("long");
  writer.string(long_text);
  writer.end_object();
  EXPECT_EQ(buffer.view(), "{\"long\":\"" + long_text + "\"}");
}

// Runs of ASCII are copied whole when the table maps each to itself; the
// result is the same as looking every byte up, wherever the other bytes
// stand against the sixteen-byte scan, whole or in pieces.
TEST(JsonWriter, AsciiRunsDecodeAsByteByByte) {
  Cp932Table table;
  open_table(table, true);
  ASSERT_TRUE(table.ascii_plain);
  // A kanji pair, a NEC duplicate (not exact), a half-width katakana and a
  // lone lead byte at the end.
  for (const std::string_view other : {"\x88\x9F", "\xED\x40", "\xB1", "\x81"}) {
    for (std::size_t size = 1; size <= 40; ++size) {
      for (std::size_t at = 0; at < size; ++at) {
        std::string text(size, 'a');
        text.replace(at, 1, other);
        std::string fast, slow;
        table.ascii_plain = true;
        const bool fast_exact = decode_host_text(table, text, fast);
        HostTextStream stream;
        const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
        std::string pieces;
        decode_host_piece(table, stream, {bytes, at + 1}, pieces);
        decode_host_piece(table, stream, {bytes + at + 1, text.size() - at - 1}, pieces);
        end_host_text(table, stream, pieces);
        table.ascii_plain = false;
        const bool slow_exact = decode_host_text(table, text, slow);
        ASSERT_EQ(fast, slow) << at << " of " << size;
        ASSERT_EQ(pieces, slow) << at << " of " << size;
        ASSERT_EQ(fast_exact, slow_exact);
        ASSERT_EQ(stream.exact, slow_exact);
      }
    }
  }
}

} // namespace
} // namespace zudezuv::json
