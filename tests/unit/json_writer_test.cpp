#include "json/host_text.h"
#include "json/json_writer.h"
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <unistd.h>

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

// An Output to memory with LF line ends, as the export's, off the stack.
struct MemoryOutput {
  std::string memory;
  std::unique_ptr<Output> out = std::make_unique<Output>();
  MemoryOutput() { attach_memory(*out, memory, LineEnds::lf); }
  const std::string& flushed() {
    EXPECT_TRUE(flush(*out));
    return memory;
  }
};

TEST(JsonWriter, WritesObjectsWithoutSpaces) {
  MemoryOutput m;
  Writer writer(*m.out);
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
  writer.key("hex");
  writer.raw("\"");
  writer.hex_content(std::string_view("\x00\x9F\xFF", 3));
  writer.raw("\"");
  writer.end_record();
  writer.begin_record("next");
  writer.key("k");
  writer.null();
  writer.end_record();
  EXPECT_EQ(m.flushed(), "{\"s\":\"a\\\"b\",\"empty\":\"\",\"inner\":{\"min\":-9223372036854775808,"
                         "\"zero\":0},\"none\":{},\"max\":18446744073709551615,\"t\":true,"
                         "\"f\":false,\"n\":null,\"raw\":\",\"hex\":\"009fff\"}\n"
                         "{\"record\":\"next\",\"k\":null}\n");
}

// A record is written straight into the output's buffer, wherever in it the
// record begins: one that does not fit what is left of the buffer, and
// values longer than the whole buffer (which go in pieces, each escape
// whole), come out the same as at the buffer's start.
TEST(JsonWriter, RecordsComeOutWholeWhereverTheBufferEnds) {
  const std::string escapes = [] {
    std::string text;
    for (int i = 0; i < 30000; ++i)
      text += "a\"\x01";
    return text;
  }();
  const std::string escaped = [] {
    std::string text;
    for (int i = 0; i < 30000; ++i)
      text += "a\\\"\\u0001";
    return text;
  }();
  const std::string bytes(Output::capacity, '\xAB');
  std::string hex = "\"";
  for (std::size_t i = 0; i < bytes.size(); ++i)
    hex += "ab";
  hex += '"';
  const struct {
    std::string_view name;
    std::string_view text; // a string's value, or the bytes written in hex
    bool hex;
    std::string written;
  } records[] = {
      {"short", "x\ty", false, "\"x\\ty\""},
      {"escapes", escapes, false, "\"" + escaped + "\""},
      {"hex", bytes, true, hex},
  };
  for (const auto& r : records) {
    for (const std::size_t left :
         {Output::capacity, Output::capacity - 1, std::size_t{300}, std::size_t{200},
          std::size_t{20}, std::size_t{5}, std::size_t{1}}) {
      MemoryOutput m;
      const std::string before(Output::capacity - left, '.');
      put(*m.out, before);
      Writer writer(*m.out);
      writer.begin_record("r");
      writer.key(r.name);
      if (r.hex) {
        writer.raw("\"");
        writer.hex_content(r.text);
        writer.raw("\"");
      } else {
        writer.string(r.text);
      }
      writer.key("n");
      writer.number(std::uint64_t{7});
      writer.end_record();
      const std::string expected =
          before + "{\"record\":\"r\",\"" + std::string(r.name) + "\":" + r.written + ",\"n\":7}\n";
      ASSERT_EQ(m.flushed(), expected) << r.name << " with " << left << " bytes left";
    }
  }
}

// A write that fails in the middle of a record is kept as the output's
// error; the rest of the record is dropped, and nothing is written past the
// buffer.
TEST(JsonWriter, AWriteFailureInTheMiddleOfARecordIsKept) {
  const int fd = ::open("/dev/full", O_WRONLY);
  ASSERT_GE(fd, 0);
  auto out = std::make_unique<Output>();
  attach_fd(*out, fd, LineEnds::lf);
  put(*out, std::string(Output::capacity - 10, '.'));
  Writer writer(*out);
  writer.begin_record("r");
  writer.key("text");
  writer.string(std::string(3 * Output::capacity, '"'));
  EXPECT_TRUE(failed(*out));
  EXPECT_EQ(out->error, ENOSPC);
  writer.key("n");
  writer.number(std::uint64_t{1});
  writer.end_record();
  EXPECT_LE(out->used, Output::capacity);
  EXPECT_FALSE(flush(*out));
  EXPECT_EQ(out->error, ENOSPC);
  ::close(fd);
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
