#include "fixture/reference_decoding.h"
#include "unit/vector_paths.h"

#include "json/host_text.h"
#include "json/json_writer.h"
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace zudezuv::json {
namespace {

std::string escaped(std::string_view text) {
  std::string out(escaped_room(text.size()), '\0');
  out.resize(
      static_cast<std::size_t>(escape_into(out.data(), text.data(), text.size()) - out.data()));
  return out;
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

// Every width of number, at both ends of it, signed and not.
TEST(JsonWriter, NumbersOfEveryWidth) {
  for (std::uint64_t power = 1;; power *= 10) {
    for (const std::uint64_t value : {power - 1, power, power + 1}) {
      char text[number_room];
      ASSERT_EQ(std::string(text, number_into(text, value)), std::to_string(value));
      const auto negative = -static_cast<std::int64_t>(value / 2);
      ASSERT_EQ(std::string(text, number_into(text, negative)), std::to_string(negative));
    }
    if (power > std::numeric_limits<std::uint64_t>::max() / 10)
      break;
  }
}

// Every byte's hex, at every place of texts around the sixteen bytes and the
// 64 taken at once and the 128 from which the vectors make it, each way that
// this processor runs.
class Hex : public EachVectorPath {};
EACH_VECTOR_PATH(Hex);

TEST_P(Hex, OfEveryByteAtEveryPlace) {
  for (std::size_t size = 0; size <= 300;
       size += size < 40 || (size > 56 && size < 72) || (size > 120 && size < 210) ? 1 : 7) {
    for (unsigned first = 0; first < 256; first += 7) {
      std::string bytes;
      std::string expected;
      for (std::size_t i = 0; i < size; ++i) {
        const unsigned b = (first + 11 * i) % 256;
        bytes += static_cast<char>(b);
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02x", b);
        expected += pair;
      }
      std::string out(2 * size, '\0');
      ASSERT_EQ(hex_into(out.data(), bytes.data(), size, GetParam()), out.data() + 2 * size);
      ASSERT_EQ(out, expected) << size << " from " << first;
    }
  }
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

// A value written past the room it asked for stops a debug build when the
// writer hands its cursor back.
TEST(JsonWriterDeathTest, AValuePastItsRoomIsCaught) {
#ifdef NDEBUG
  GTEST_SKIP() << "the rooms are checked in a debug build";
#else
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        MemoryOutput m;
        Writer writer(*m.out);
        writer.begin_record("r"); // so that the member's comma is written
        writer.member("n", 4, [](char* d) { return bool_into(d, false); });
      },
      "past the room");
#endif
}

// What the export writes of a text: its escaped UTF-8 as the reference
// decoding reads it, and exact when it re-encodes to itself.
struct Escaped {
  std::string json;
  bool exact;
};

Escaped reference_escape(Decoder& decoder, Cp932Table& table, std::string_view text) {
  std::string utf8;
  fixture::decode_text(decoder, text, utf8);
  return {escaped(utf8), fixture::reencodes_exactly(table, text)};
}

Escaped escape_whole(Cp932Table& table, std::string_view text) {
  std::string out(host_json_room(text.size()), '\0');
  bool exact = true;
  out.resize(
      static_cast<std::size_t>(escape_host_into(table, text, out.data(), exact) - out.data()));
  return {out, exact};
}

// In two pieces, cut before `cut`.
Escaped escape_in_pieces(Cp932Table& table, std::string_view text, std::size_t cut) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  std::string out(host_json_room(text.size() + 2), '\0');
  HostTextStream stream;
  char* d = escape_host_piece_into(table, stream, {bytes, cut}, out.data());
  d = escape_host_piece_into(table, stream, {bytes + cut, text.size() - cut}, d);
  d = end_host_text_into(table, stream, d);
  out.resize(static_cast<std::size_t>(d - out.data()));
  return {out, stream.exact};
}

// How a string writes each byte: the short escapes, `\u00XX` in uppercase
// hex for the other bytes below 0x20, and every other byte (0x7F and the
// bytes of UTF-8 among them) as it is.
std::string written_form(unsigned char byte) {
  switch (byte) {
  case '"':
    return "\\\"";
  case '\\':
    return "\\\\";
  case '\b':
    return "\\b";
  case '\t':
    return "\\t";
  case '\n':
    return "\\n";
  case '\f':
    return "\\f";
  case '\r':
    return "\\r";
  default:
    break;
  }
  if (byte < 0x20) {
    char text[8];
    std::snprintf(text, sizeof text, "\\u%04X", byte);
    return text;
  }
  return std::string(1, static_cast<char>(byte));
}

// Every byte, at every place of runs around the widths at which the scans
// take their bytes (words of eight, blocks of 64), is escaped alike by the
// writer's strings and by the host texts (for the bytes below 0x80, which
// code page 932 gives as themselves), through the blocks, byte by byte, and
// cut into two pieces just after it.
class JsonEscapes : public EachVectorPath {};
EACH_CONVERTER_PATH(JsonEscapes);

// The export's table, converting blocks the way of the test running.
void open_tested_table(Cp932Table& table) {
  open_export_table(table);
  table.path = EachVectorPath::GetParam();
}

TEST_P(JsonEscapes, EveryByteIsWrittenAsItsForm) {
  Cp932Table table;
  open_tested_table(table);
  std::vector<std::size_t> sizes;
  for (std::size_t size = 1; size <= 20; ++size)
    sizes.push_back(size);
  for (const std::size_t size : {23, 24, 25, 31, 32, 33, 63, 64, 65, 66, 127, 128, 129})
    sizes.push_back(size);
  for (unsigned b = 0; b < 256; ++b) {
    const auto byte = static_cast<unsigned char>(b);
    const std::string form = written_form(byte);
    for (const std::size_t size : sizes) {
      for (std::size_t at = 0; at < size; ++at) {
        std::string text(size, 'a');
        text[at] = static_cast<char>(byte);
        const std::string expected = std::string(at, 'a') + form + std::string(size - at - 1, 'a');
        ASSERT_EQ(escaped(text), expected) << "byte " << b << " at " << at << " of " << size;
        if (byte >= 0x80)
          continue;
        for (const bool blocks : {true, false}) {
          table.ascii_plain = blocks;
          const Escaped whole = escape_whole(table, text);
          const Escaped pieces = escape_in_pieces(table, text, at + 1);
          table.ascii_plain = true;
          ASSERT_EQ(whole.json, expected) << "byte " << b << " at " << at << " of " << size;
          ASSERT_EQ(pieces.json, expected) << "byte " << b << " at " << at << " of " << size;
          ASSERT_TRUE(whole.exact && pieces.exact);
        }
      }
    }
  }
  EXPECT_EQ(escaped(""), "");
}

// Each of these among plain bytes, at every place of texts around the
// converter's 64-byte blocks and the lengths at which its ways of taking a
// text change (words of eight, the 24 bytes from which a text goes by
// blocks, a block and the byte after it, the last block loaded with a
// mask), so at each block's last byte and across its edge, whole and cut
// into two pieces after the first byte of the case.
// Decoding and escaping in one pass gives what decoding and then escaping
// gives, with the same exactness.
class HostText : public EachVectorPath {};
EACH_CONVERTER_PATH(HostText);

TEST_P(HostText, EscapesTheDecodedTextInOnePass) {
  Cp932Table table;
  open_tested_table(table);
  Decoder decoder;
  open_decoder(decoder, "CP932");
  // More single bytes to look up than a block's quick way takes.
  const std::string kana_run(40, '\xB1');
  const std::string quote_run(40, '"');
  const std::string_view cases[] = {
      "\x88\x9F",         // a kanji
      "\xED\x40",         // a NEC duplicate: not exact
      "\xB1",             // a half-width katakana
      "\x85\x40",         // a pair that is no character
      "\x81",             // a lead byte, last when the case is
      "\x81\x5C",         // a backslash as a second byte: part of the character
      "\x81\x0A",         // a line feed after a lead byte: U+FFFD, then its escape
      "\x81\"",           // a quote after a lead byte
      "\x5C\x88\x9F\x22", // escapes on either side of a pair
      "\x88\x9F\x88",     // a pair, then a lead byte
      kana_run,           // forty half-width katakana
      quote_run,          // forty escapes
  };
  std::vector<std::size_t> sizes;
  for (std::size_t size = 1; size <= 70; ++size)
    sizes.push_back(size);
  for (std::size_t size = 94; size <= 100; ++size)
    sizes.push_back(size);
  for (std::size_t size = 126; size <= 130; ++size)
    sizes.push_back(size);
  for (std::size_t size = 190; size <= 196; ++size)
    sizes.push_back(size);
  for (const std::string_view c : cases) {
    for (const std::size_t size : sizes) {
      for (std::size_t at = 0; at + c.size() <= size; ++at) {
        std::string text(size, 'a');
        text.replace(at, c.size(), c);
        const Escaped expected = reference_escape(decoder, table, text);
        // Through the blocks, and byte by byte as for a table whose ASCII
        // is not its own UTF-8.
        for (const bool blocks : {true, false}) {
          table.ascii_plain = blocks;
          const Escaped whole = escape_whole(table, text);
          const Escaped pieces = escape_in_pieces(table, text, at + 1);
          table.ascii_plain = true;
          ASSERT_EQ(whole.json, expected.json) << testing::PrintToString(text) << blocks;
          ASSERT_EQ(whole.exact, expected.exact) << testing::PrintToString(text) << blocks;
          ASSERT_EQ(pieces.json, expected.json)
              << testing::PrintToString(text) << " cut " << at + 1 << blocks;
          ASSERT_EQ(pieces.exact, expected.exact) << testing::PrintToString(text) << blocks;
        }
      }
    }
  }
}

// Texts of every length up to a few blocks, of bytes drawn mostly from
// those that stop the converter (lead bytes and their second bytes, the
// bytes it escapes, single-byte katakana, the NEC and IBM rows' lead bytes,
// bytes that begin no character), come out the same the portable way and
// each faster way that this processor runs, whole and in two pieces.
TEST(HostTextPaths, EveryWayGivesWhatThePortableWayGives) {
  static constexpr unsigned char drawn[] = {
      'a',  ' ',  '"',  '\\', '\n', '\r', 0x01, 0x1F, 0x7F, 0x80, 0x81, 0x82, 0x83, 0x87,
      0x88, 0x9F, 0xA0, 0xB1, 0xDF, 0xE0, 0xED, 0xEE, 0xF0, 0xFA, 0xFC, 0xFD, 0xFF, 0x40};
  std::uint64_t state = 12345;
  const auto next = [&] {
    state = state * 6364136223846793005u + 1442695040888963407u;
    return static_cast<unsigned>(state >> 33);
  };
  Cp932Table portable, faster;
  open_export_table(portable);
  portable.path = VectorPath::portable;
  for (const VectorPath path : {VectorPath::avx512}) {
    if (!runs(path))
      continue;
    open_export_table(faster);
    faster.path = path;
    for (int round = 0; round < 4000; ++round) {
      const std::size_t size = next() % 200;
      std::string text(size, 'a');
      for (char& c : text) {
        const unsigned pick = next() % 64;
        c = static_cast<char>(pick < std::size(drawn) ? drawn[pick] : next() % 256);
      }
      const std::size_t cut = size == 0 ? 0 : next() % size;
      const Escaped expected = escape_whole(portable, text);
      const Escaped whole = escape_whole(faster, text);
      const Escaped pieces = escape_in_pieces(faster, text, cut);
      ASSERT_EQ(whole.json, expected.json) << testing::PrintToString(text);
      ASSERT_EQ(whole.exact, expected.exact) << testing::PrintToString(text);
      ASSERT_EQ(pieces.json, expected.json) << testing::PrintToString(text) << " cut " << cut;
      ASSERT_EQ(pieces.exact, expected.exact) << testing::PrintToString(text);
    }
  }
}

// A field of at most sixteen bytes that none stops is written at once, as
// the same string; any other goes the way of the tests above.
TEST_P(HostText, PlainShortTextsAreWrittenAtOnce) {
  Cp932Table table;
  open_tested_table(table);
  const struct {
    std::string_view text;
    bool plain;
  } cases[] = {
      {"", true},
      {"a", true},
      {"0123456789abcdef", true},
      {"~\x7F /", true},
      {"0123456789abcdefg", false}, // seventeen bytes
      {"abc\"", false},
      {"\\", false},
      {"x\x1F", false},
      {"\xB1", false},
      {"0123456789abcde\x81", false}, // a lead byte at the sixteenth
  };
  for (const auto& c : cases) {
    std::string out(host_json_room(c.text.size()) + 2, '\0');
    const char* end = plain_short_string(table, c.text, out.data());
    ASSERT_EQ(end != nullptr, c.plain) << testing::PrintToString(c.text);
    if (end != nullptr) {
      EXPECT_EQ(std::string_view(out.data(), end), "\"" + std::string(c.text) + "\"");
    }
  }
}

// Runs of lead bytes whose pairs are no character, of every length, across
// a block's edge: each pair turned out to be none takes the conversion up
// again from its second byte.
TEST_P(HostText, RunsOfBadPairsAcrossBlockEdges) {
  Cp932Table table;
  open_tested_table(table);
  Decoder decoder;
  open_decoder(decoder, "CP932");
  for (const std::string_view bad : {"\x81\x81\x20", "\x85\x85", "\x81\x7F"}) {
    for (std::size_t run = 1; run <= 8; ++run) {
      for (std::size_t at = 50; at <= 70; ++at) {
        std::string text(200, 'a');
        std::string filled;
        for (std::size_t i = 0; i < run; ++i)
          filled += bad;
        text.replace(at, filled.size(), filled);
        const Escaped expected = reference_escape(decoder, table, text);
        const Escaped whole = escape_whole(table, text);
        ASSERT_EQ(whole.json, expected.json) << testing::PrintToString(text);
        ASSERT_EQ(whole.exact, expected.exact);
      }
    }
  }
}

} // namespace
} // namespace zudezuv::json
