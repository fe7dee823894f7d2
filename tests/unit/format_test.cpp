/*
 * Checks the number, text and field writers of the format headers by running each into a string
 * and comparing the bytes with what the C library's snprintf gives for the same format. The
 * writers come in two kinds, calls on an Output and calls on a Cursor into room reserved
 * beforehand. LF leaves as CR LF, so texts that may hold one have their expected string passed
 * through with_crlf. Other tests place a line at the very end of the buffer to check that the
 * reserved room holds its longest form, or expect a debug build to stop when the room is too
 * small. The last part does the same for whole lines and blocks written from a format given as a
 * template argument.
 */
#include "common/record_layout.h"
#include "fixture/fixture.h"
#include "format/format.h"
#include "format/line_format.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace zudezuv {
namespace {

// Runs `write` on a fresh Output attached to a string and returns that string. The string is
// declared before the Output, so it outlives it, as it must: the flush still writes into it.
template <typename Write>
std::string captured(Write write) {
  std::string memory;
  Output out;
  attach_memory(out, memory);
  write(out);
  // Bytes wait in the Output's buffer until it is flushed; without this the string would lack
  // whatever was written last.
  flush(out);
  return memory;
}

// Each conversion is checked against the C library's printf of its format.
TEST(Format, IntegersMatchPrintf) {
  // Every value fits an int, because the expected text is made with %d and the cast to int must
  // not change it.
  const std::int64_t values[] = {0,      7,     -7,     42,    -42,       1234,    12345,
                                 -12345, 32767, -32768, 65535, 123456789, INT_MIN, INT_MAX};
  // The width counts the sign, and zeros go between the sign and the digits: -42 under %04d is
  // "-042". A value wider than its column is printed whole, as 12345 under %4d.
  struct Conversion {
    const char* format;
    int width;
    // Pad names the side the value lies on, not the side that is filled: 42 with width 4 and
    // Pad::right is two spaces and then 42, while width 6 and Pad::left gives 42 and then four
    // spaces.
    Pad pad;
  } conversions[] = {
      {"%d", 0, Pad::right},  {"%4d", 4, Pad::right}, {"%5d", 5, Pad::right},
      {"%3d", 3, Pad::right}, {"%-6d", 6, Pad::left}, {"%02d", 2, Pad::zero},
      {"%04d", 4, Pad::zero},
  };
  for (const Conversion& c : conversions) {
    for (std::int64_t v : values) {
      char expected[64];
      std::snprintf(expected, sizeof expected, c.format, static_cast<int>(v));
      EXPECT_EQ(captured([&](Output& o) { put_int(o, v, c.width, c.pad); }), expected)
          << c.format << " of " << v;
    }
  }
}

// Digit counts change at the powers of ten; fills wider than the fast
// path's run of spaces or zeros take the slow path.
TEST(Format, WideFillsAndEveryDigitCountMatchPrintf) {
  // LLONG_MIN is the value whose magnitude does not fit its own type, so a writer that simply
  // negated it would overflow.
  std::vector<long long> values = {LLONG_MIN, LLONG_MAX, 0, -1};
  // The bound keeps p *= 10 from overflowing. The last p used is 10^17; the next, 10^18, is above
  // LLONG_MAX / 10 and ends the loop. The nineteen-digit case comes from LLONG_MAX and LLONG_MIN.
  for (long long p = 1; p <= LLONG_MAX / 10; p *= 10) {
    // For p = 1000 this gives 999, 1000, 1001, -1000 and -999, both sides of the step from three
    // digits to four. The duplicates that p = 1 gives do no harm.
    for (long long v : {p - 1, p, p + 1, -p, -(p - 1)})
      values.push_back(v);
  }
  struct Conversion {
    const char* format;
    int width;
    Pad pad;
  } conversions[] = {
      {"%lld", 0, Pad::right},    {"%32lld", 32, Pad::right}, {"%33lld", 33, Pad::right},
      {"%-33lld", 33, Pad::left}, {"%040lld", 40, Pad::zero}, {"%-32lld", 32, Pad::left},
      {"%032lld", 32, Pad::zero}, {"%02lld", 2, Pad::zero},   {"%1lld", 1, Pad::right},
      {"%7lld", 7, Pad::right},   {"%8lld", 8, Pad::right},   {"%-8lld", 8, Pad::left},
      {"%-7lld", 7, Pad::left},   {"%08lld", 8, Pad::zero},   {"%07lld", 7, Pad::zero},
  };
  for (const Conversion& c : conversions) {
    for (long long v : values) {
      char expected[128];
      std::snprintf(expected, sizeof expected, c.format, v);
      EXPECT_EQ(captured([&](Output& o) { put_int(o, v, c.width, c.pad); }), expected)
          << c.format << " of " << v;
    }
  }
  // The values lie on both sides of the 32-bit limit, and the last two have twenty digits and are
  // too large for a signed 64-bit integer.
  for (unsigned long long v :
       {0ull, 9ull, 10ull, 4294967295ull, 4294967296ull, 10000000000000000000ull, ULLONG_MAX}) {
    char expected[128];
    // At its longest this is 20 + 1 + 25 + 1 + 40 + 1 + 35 = 123 bytes and a NUL, which the 128
    // bytes hold; a wider column needs a larger array.
    std::snprintf(expected, sizeof expected, "%llu|%25llu|%-40llu|%035llu", v, v, v, v);
    EXPECT_EQ(captured([&](Output& o) {
                put_uint(o, v);
                put(o, '|');
                put_uint(o, v, 25);
                put(o, '|');
                put_uint(o, v, 40, Pad::left);
                put(o, '|');
                put_uint(o, v, 35, Pad::zero);
              }),
              expected);
  }
}

TEST(Format, UnsignedMatchPrintf) {
  // 12345678 has eight digits, one more than the column of seven, and must not be cut. 4294967295
  // would turn negative if it were taken for a signed 32-bit number.
  const unsigned values[] = {0u, 7u, 70000u, 12345678u, 4294967295u};
  for (unsigned v : values) {
    char expected[64];
    std::snprintf(expected, sizeof expected, "%7u|%u", v, v);
    EXPECT_EQ(captured([&](Output& o) {
                put_uint(o, v, 7);
                put(o, '|');
                put_uint(o, v);
              }),
              expected);
  }
}

TEST(Format, TextsMatchPrintf) {
  // The last text is 29 bytes, longer than every width below: a width is a minimum, so the text is
  // printed whole. "12345678" exactly fills the column of eight and gets no fill.
  const char* texts[] = {"", "a", "abc", "12345678", "a name longer than the column"};
  struct Conversion {
    const char* format;
    int width;
    Pad pad;
  } conversions[] = {
      {"%s", 0, Pad::right},  {"%-8s", 8, Pad::left}, {"%-24s", 24, Pad::left},
      {"%-2s", 2, Pad::left}, {"%6s", 6, Pad::right},
  };
  for (const Conversion& c : conversions) {
    for (const char* t : texts) {
      char expected[128];
      std::snprintf(expected, sizeof expected, c.format, t);
      EXPECT_EQ(captured([&](Output& o) { put_text(o, t, c.width, c.pad); }), expected)
          << c.format << " of " << t;
    }
  }
}

TEST(Format, WideAndLongTextsMatchPrintf) {
  const std::string long_text(3000, 'q');
  const char* texts[] = {"", "abc", long_text.c_str()};
  // The %100s case is given Pad::zero on purpose: printf fills a text with spaces here, so
  // put_text must put spaces, not zeros, before the text.
  struct Conversion {
    const char* format;
    int width;
    Pad pad;
  } conversions[] = {
      {"%32s", 32, Pad::right}, {"%-32s", 32, Pad::left},  {"%33s", 33, Pad::right},
      {"%-40s", 40, Pad::left}, {"%100s", 100, Pad::zero},
  };
  for (const Conversion& c : conversions) {
    for (const char* t : texts) {
      // Room for the 3000-byte text and its NUL; snprintf would cut the expected string if this
      // were smaller.
      std::vector<char> expected(4096);
      std::snprintf(expected.data(), expected.size(), c.format, t);
      EXPECT_EQ(captured([&](Output& o) { put_text(o, t, c.width, c.pad); }),
                std::string(expected.data()))
          << c.format << " of " << std::strlen(t) << " bytes";
    }
  }
}

TEST(Format, SpacesMatchPrintf) {
  for (int n : {0, 1, 31, 32, 33, 100}) {
    char expected[128];
    std::snprintf(expected, sizeof expected, "%*s|", n, "");
    EXPECT_EQ(captured([&](Output& o) {
                put_spaces(o, n);
                put(o, '|');
              }),
              expected)
        << n;
  }
  // Checked apart from the loop because printf takes a negative * width as left alignment, so -4
  // would give four spaces there, whereas put_spaces must write nothing.
  EXPECT_EQ(captured([](Output& o) { put_spaces(o, -4); }), "");
}

// A decoded field prints as %s prints its text: up to the first NUL, with a
// line feed before it leaving as CR LF.
template <std::size_t Slot>
CountedText<Slot> field_of(std::string_view text, int count = -1) {
  fixture::Record record(Slot + 1);
  // The record is laid out as a count byte at 0 and the slot from 1 on. Only the first Slot bytes
  // of the text are stored, so a longer text cannot run past the record.
  record.raw(1, text.substr(0, Slot));
  // A count of 0 or more replaces the text's own length, which lets a test store a count that
  // disagrees with the slot. The byte holds at most 255; a longer text would wrap, 256 to 0.
  record.u8(0, static_cast<std::uint8_t>(count >= 0 ? count : static_cast<int>(text.size())));
  return owned_text(read(std::span<const unsigned char, Slot + 1>(
                             reinterpret_cast<const unsigned char*>(record.bytes.data()), Slot + 1),
                         layout::Text<0, Slot>{}));
}

// The bytes of `text` with each LF as CR LF, as the output stream writes them.
std::string with_crlf(std::string_view text) {
  std::string out;
  for (char c : text) {
    // The CR is added before every LF, whatever stands before it, so a text that already has CR LF
    // would come out as CR CR LF. Pass only texts with bare line feeds.
    if (c == '\n')
      out += '\r';
    out += c;
  }
  return out;
}

// Writes each text, stored in a slot of Slot bytes, under every conversion through put_field, and
// again through a cursor where the width is small enough.
template <std::size_t Slot>
void check_fields(std::initializer_list<std::string_view> texts) {
  struct Conversion {
    const char* format;
    int width;
    Pad pad;
  } conversions[] = {
      {"%s", 0, Pad::right},  {"%-8s", 8, Pad::left},   {"%-24s", 24, Pad::left},
      {"%6s", 6, Pad::right}, {"%-32s", 32, Pad::left}, {"%40s", 40, Pad::right},
  };
  for (std::string_view t : texts) {
    const CountedText<Slot> field = field_of<Slot>(t);
    const std::string as_c(field.text()); // what %s reads
    for (const Conversion& c : conversions) {
      char expected[256];
      std::snprintf(expected, sizeof expected, c.format, as_c.c_str());
      // The padding is done before the CRs are added, so a line feed counts as one byte of the
      // column: "a\nb" under %-8s gets five spaces, and then leaves as nine bytes.
      const std::string want = with_crlf(expected);
      EXPECT_EQ(captured([&](Output& o) { put_field(o, field, c.width, c.pad); }), want)
          << c.format << " of " << testing::PrintToString(std::string(t)) << " in " << Slot;
      // The room below is reckoned for a width of 32 whichever conversion is written, so wider
      // fills must be kept out of this branch.
      if (c.width <= format_detail::short_fill) {
        EXPECT_EQ(captured([&](Output& o) {
                    Cursor cursor = begin_write<format_room("%32s", {Slot})>(o);
                    write_field(cursor, field, c.width, c.pad);
                    end_write(o, cursor);
                  }),
                  want)
            << c.format << " of " << testing::PrintToString(std::string(t)) << " in " << Slot;
      }
    }
  }
}

TEST(Format, FieldsMatchPrintfOfTheirText) {
  using namespace std::string_view_literals;
  // The sv suffix keeps the bytes after a NUL, which a plain C string would lose: "R\0s"sv has
  // three bytes, is stored as three and prints as "R".
  check_fields<3>({""sv, "Bas"sv, "R\0s"sv, "\nab"sv});
  check_fields<7>({""sv, "label"sv, "1234567"sv, "a\nb"sv});
  // Eight line feeds fill the slot and leave as sixteen bytes. In "ab\0\ncd" the line feed comes
  // after the NUL, so neither it nor a CR may be printed.
  check_fields<8>({""sv, "a"sv, "TANAKA"sv, "12345678"sv, "ab\0cd"sv, "\0"sv, "a\nb\nc"sv,
                   "\n\n\n\n\n\n\n\n"sv, "abcdefg\n"sv, "ab\0\ncd"sv});
  check_fields<12>({""sv, "LZH archive"sv, "123456789012"sv, "12345678\n012"sv, "123456789\0ab"sv});
  check_fields<16>({""sv, "Taro Tanaka"sv, "1234567890123456"sv, "123456789012345\n"sv});
  // Two texts have their special byte beyond the first sixteen: a line feed right after sixteen
  // bytes, and a NUL after seventeen.
  check_fields<40>({""sv, "F123456.LZH"sv,
                    std::string_view("a name of exactly forty bytes......"
                                     "....."),
                    "sixteen bytes!!!\nand then more"sv, "seventeen bytes!!\0hidden"sv});
  check_fields<80>({""sv, "a line of chat"sv,
                    "eighty bytes of text, eighty bytes of text, eighty bytes of text, eighty "
                    "bytes!"sv,
                    "a line\nwith a line feed"sv, "a line\0with a NUL\n"sv});
}

TEST(Format, FieldCountAboveTheSlotIsTheSlot) {
  // The count byte says 200 but the slot has eight bytes, so eight are printed and the width of 10
  // adds two spaces.
  const CountedText<8> field = field_of<8>("12345678", 200);
  EXPECT_EQ(captured([&](Output& o) { put_field(o, field, 10, Pad::left); }), "12345678  ");
}

// Every writer of a line, through one cursor, against printf of the line.
TEST(Format, CursorWritersMatchPrintf) {
  const CountedText<8> id = field_of<8>("KEN");
  const CountedText<40> name = field_of<40>("F1.LZH");
  // 4294967295 does not fit an int, so the cursor writers must take the whole 64-bit value even
  // though the room's format says %d.
  for (long long v : {0ll, 7ll, -7ll, 32767ll, -32768ll, 4294967295ll}) {
    char expected[256];
    std::snprintf(expected, sizeof expected, "%5lld %-24s %c %-8s %02lld:%-6lld|%7llu|%lld\n", v,
                  name.text().data(), 'B', id.text().data(), v, v,
                  static_cast<unsigned long long>(v < 0 ? -v : v), v);
    EXPECT_EQ(
        captured([&](Output& o) {
          // The room comes from this format and not from the calls below, so the two must be kept
          // in step. The list gives the longest text of each %s in order, 40 for the name's slot
          // and 8 for the id's.
          Cursor c = begin_write<format_room("%5d %-24s %c %-8s %02d:%-6d|%7u|%d\n", {40, 8})>(o);
          write_int(c, v, 5);
          write_bytes(c, " ");
          write_field(c, name, 24, Pad::left);
          write_bytes(c, " ");
          write_char(c, 'B');
          write_bytes(c, " ");
          write_field(c, id, 8, Pad::left);
          write_bytes(c, " ");
          write_int(c, v, 2, Pad::zero);
          write_char(c, ':');
          write_int(c, v, 6, Pad::left);
          write_bytes(c, "|");
          // write_uint takes an unsigned value, so the magnitude is passed, as it is to %7llu in
          // the expected line.
          write_uint(c, static_cast<unsigned long long>(v < 0 ? -v : v), 7);
          write_bytes(c, "|");
          write_int(c, v);
          write_line_end(c);
          // The cursor's place goes back to the Output here, which must happen before captured
          // flushes it.
          end_write(o, c);
        }),
        with_crlf(expected))
        << v;
  }
  for (const char* t : {"", "am", "a fixed text"}) {
    char expected[128];
    std::snprintf(expected, sizeof expected, "%-2s|%6s|%s|%-32s|", t, t, t, t);
    EXPECT_EQ(captured([&](Output& o) {
                // The longest text, "a fixed text", is twelve bytes, so 12 is given for each of
                // the four %s. A longer text in the loop needs larger numbers here.
                Cursor c = begin_write<format_room("%-2s|%6s|%s|%-32s|", {12, 12, 12, 12})>(o);
                write_text(c, t, 2, Pad::left);
                write_bytes(c, "|");
                write_text(c, t, 6);
                write_bytes(c, "|");
                write_text(c, t, 0);
                write_bytes(c, "|");
                write_text(c, t, 32, Pad::left);
                write_bytes(c, "|");
                end_write(o, c);
              }),
              expected)
        << t;
  }
  // A line feed written as a single character also leaves as CR LF, so a %c has to be given two
  // bytes of room, not one.
  EXPECT_EQ(captured([](Output& o) {
              Cursor c = begin_write<format_room("%c\n")>(o);
              write_char(c, '\n');
              write_line_end(c);
              end_write(o, c);
            }),
            "\r\n\r\n");
}

// A line whose every field is at its longest, each byte of its texts a line
// feed, written into exactly the room its format gives at the very end of
// the buffer: it keeps no more than the room, and (under AddressSanitizer)
// its fixed-size copies write nothing past the buffer.
TEST(Format, ALineAtItsLongestStaysInsideItsRoom) {
  constexpr Room room = format_room("%-8s %c%32d|%s\n", {8, 80});
  // A text's slot counts twice and a %c counts two, since every byte of them may be a line feed
  // that leaves as CR LF.
  static_assert(room.kept >= 8 + 8 + 2 + 32 + 1 + 80 + 80 + 2);
  const std::string all_lf(80, '\n');
  const CountedText<8> id = field_of<8>(std::string_view(all_lf).substr(0, 8));
  const CountedText<80> text = field_of<80>(all_lf);
  std::string memory;
  auto out = std::make_unique<Output>();
  attach_memory(*out, memory);
  // Marks the buffer as used up to the point where exactly the room remains. The bytes before it
  // are never filled in; this test looks only at the cursor.
  out->used = Output::capacity - room.bytes();
  Cursor c = begin_write<room>(*out);
  ASSERT_EQ(c.p, out->buffer + Output::capacity - room.bytes()); // no flush: the room is there
  const char* const start = c.p;
  write_field(c, id, 8, Pad::left);
  write_bytes(c, " ");
  write_char(c, '\n');
  // The smallest 64-bit integer takes twenty characters with its sign, so twelve spaces fill the
  // column of 32.
  write_int(c, std::numeric_limits<std::int64_t>::min(), 32);
  write_bytes(c, "|");
  write_field(c, text);
  write_line_end(c);
  // The eight-byte id leaves as 16 bytes, then come the space, 2 for the line feed, 32 for the
  // number, the bar, 160 for the eighty-byte text and 2 for the line end: 214 in all.
  EXPECT_EQ(static_cast<std::size_t>(c.p - start), 16 + 1 + 2 + 32 + 1 + 160 + 2);
  EXPECT_LE(static_cast<std::size_t>(c.p - start), room.kept);
  end_write(*out, c);
}

// A room reckoned too small for what is written through it stops a debug
// build at the write: bytes kept past the room, and fixed-size copies (a
// number's word, a field's whole slot, a fill) that reach past it although
// the bytes kept fit. Each room begins at the start of the buffer, so the
// writes stay inside it.
TEST(FormatDeathTest, AWritePastItsRoomIsCaught) {
#ifdef NDEBUG
  GTEST_SKIP() << "the rooms are checked in a debug build";
#else
  // In this style the child process runs the test program anew up to the death statement instead
  // of going on from a bare fork, which matters when other threads exist.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const CountedText<8> name = field_of<8>("abc");
  const struct {
    const char* what;
    // Each room is smaller than what its write touches. Nine bytes do not fit 8, nor CR LF 1. The
    // others would keep few enough bytes: 123 is three bytes in a room of 4, and "ab" filled to
    // four lies in a room of 8.
    std::size_t room;
    // A plain function pointer, so the lambdas below can capture nothing; the field they may need
    // is passed as an argument.
    void (*write)(Cursor&, const CountedText<8>&);
  } cases[] = {
      {"bytes kept past the room", 8,
       [](Cursor& c, const CountedText<8>&) { write_bytes(c, "123456789"); }},
      {"a number's word", 4, [](Cursor& c, const CountedText<8>&) { write_uint(c, 123); }},
      {"a wide number's fill", 31, [](Cursor& c, const CountedText<8>&) { write_int(c, -1, 30); }},
      {"a field's slot", 4, [](Cursor& c, const CountedText<8>& field) { write_field(c, field); }},
      {"a text's fill", 8,
       [](Cursor& c, const CountedText<8>&) { write_text(c, "ab", 4, Pad::left); }},
      {"a line end", 1, [](Cursor& c, const CountedText<8>&) { write_line_end(c); }},
  };
  for (const auto& w : cases) {
    // The statement runs in a child process, so the Output is made inside it. The test passes only
    // if that process dies and its error output contains the text given below.
    EXPECT_DEATH(
        {
          auto out = std::make_unique<Output>();
          std::string memory;
          attach_memory(*out, memory);
          Cursor c = begin_write(*out, w.room);
          w.write(c, name);
          end_write(*out, c);
        },
        "past the room")
        << w.what;
  }
#endif
}

// Lines written many times over run across buffer boundaries; each must
// still be whole.
TEST(Format, ConversionsAcrossBufferBoundaries) {
  const CountedText<16> name = field_of<16>("Yoshio Ito");
  std::string expected;
  // The lines differ in length, as the unsigned number grows from one digit to nine and -10000
  // overruns its column of five, so the buffer's end can fall at different places within a line.
  for (int i = 0; i < 20000; ++i) {
    char line[128];
    std::snprintf(line, sizeof line, "%5d %-16s %02d %u|%-3s|\n", i - 10000, name.text().data(),
                  i % 100, static_cast<unsigned>(i) * 7919u, i % 3 == 0 ? "x" : "");
    expected += with_crlf(line);
  }
  EXPECT_EQ(captured([&](Output& o) {
              for (int i = 0; i < 20000; ++i) {
                put_int(o, i - 10000, 5);
                put(o, ' ');
                put_field(o, name, 16, Pad::left);
                put(o, ' ');
                put_int(o, i % 100, 2, Pad::zero);
                put(o, ' ');
                put_uint(o, static_cast<unsigned>(i) * 7919u);
                put(o, '|');
                put_text(o, i % 3 == 0 ? "x" : "", 3, Pad::left);
                put(o, '|');
                put_line_end(o);
              }
            }),
            expected);
}

TEST(Format, TextFieldLineFeedsLeaveAsCrLf) {
  // The text is three bytes for the width of 5, so two spaces follow; the CR added on the way out
  // does not count.
  EXPECT_EQ(captured([](Output& o) { put_text(o, "a\nb", 5, Pad::left); }), "a\r\nb  ");
}

} // namespace
} // namespace zudezuv

namespace zudezuv {
namespace {

// A line written from its format, into reserved room or piece by piece,
// is what printf writes of the same format and values (its line feeds as
// CR LF), with a field printed up to its first NUL.
TEST(LineFormat, PrintLineAndPutLineMatchPrintf) {
  // The explicit length keeps the NUL and the bytes after it in the field, so the line must show
  // "KEN" and not "XY".
  const CountedText<8> id = field_of<8>(std::string_view("KEN\0XY", 6));
  const CountedText<40> name = field_of<40>("F1\nLZH");
  const ShortText<4> suffix{"pm"};
  // 100 and -32768 are wider than the two digits of %02d and must still be written whole.
  for (long long v : {0ll, 7ll, -7ll, 99ll, 100ll, -32768ll}) {
    char expected[256];
    // The format matches the one below except for %lld, which printf needs for a long long; the
    // writers take the width from the argument's type and are given %d.
    std::snprintf(expected, sizeof expected, "%c%4lld  %02lld/%-6lld|%5u %-8s [%s]%-4s\n\n", '\n',
                  v, v, v, 4000000000u, "KEN", "F1\nLZH", "pm");
    // The format is a template argument and cannot be passed in as a value, so it is spelled out
    // in both branches. Change both together with the expected line.
    const auto write = [&](Output& o, bool reserved) {
      if (reserved)
        print_line<"%c%4d  %02d/%-6d|%5u %-8s [%s]%-4s\n\n">(o, '\n', v, v, v, 4000000000u, id,
                                                             name, suffix);
      else
        put_line<"%c%4d  %02d/%-6d|%5u %-8s [%s]%-4s\n\n">(o, '\n', v, v, v, 4000000000u, id, name,
                                                           suffix);
    };
    EXPECT_EQ(captured([&](Output& o) { write(o, true); }), with_crlf(expected)) << v;
    EXPECT_EQ(captured([&](Output& o) { write(o, false); }), with_crlf(expected)) << v;
  }
  // put_line takes texts of any length.
  const std::string long_text(3000, 'x');
  // The empty view under %3s still fills its column, which gives the three spaces after the
  // bracket.
  EXPECT_EQ(captured([&](Output& o) { put_line<"[%s]%3s\n">(o, long_text, std::string_view()); }),
            "[" + long_text + "]   \r\n");
}

// A block writes the one line its choice names and the lines it is told
// to, as printf writes them; a %02d given as TwoDigits writes as printf's.
// At its longest, at the very end of the buffer, it stays in the room it
// reckons from its parts (checked in a debug build, and under
// AddressSanitizer).
TEST(LineFormat, BlocksWriteTheirChosenLinesInTheirRoom) {
  const CountedText<40> title = field_of<40>("Meeting\nnotes");
  const CountedText<8> id = field_of<8>("KEN");
  for (std::size_t which = 0; which < 3; ++which) {
    for (const bool subject : {false, true}) {
      std::string expected;
      char line[128];
      // Kept in the order of one_of's parts below, since `which` indexes both, counting from 0.
      const char* kinds[] = {"[ BASE ]\n", "[ 7 of 12 ]\n", "[ KEN ]\n"};
      expected += kinds[which];
      std::snprintf(line, sizeof line, "Title: %s\n", "Meeting\nnotes");
      expected += line;
      if (subject)
        expected += "Subject: KEN\n";
      std::snprintf(line, sizeof line, "%02d/%02d\n\n", 5, 99);
      expected += line;
      const auto write = [&](Output& o) {
        print_block(o,
                    one_of(which, block_line<"[ BASE ]\n">(), block_line<"[ %d of %d ]\n">(7, 12),
                           block_line<"[ %s ]\n">(id)),
                    block_line<"Title: %s\n">(title),
                    only_if(subject, block_line<"Subject: %s\n">(id)),
                    block_line<"%02d/%02d\n\n">(TwoDigits{5}, TwoDigits{99}));
      };
      EXPECT_EQ(captured(write), with_crlf(expected)) << which << subject;
    }
  }
  const std::string all_lf(40, '\n');
  const CountedText<40> longest = field_of<40>(all_lf);
  const std::int64_t widest = std::numeric_limits<std::int64_t>::min();
  // This repeats what print_block must reckon from its parts below: the larger of the two lines
  // one_of may pick, plus the number's line. If the parts change, this has to change with them.
  constexpr Room room = either(line_room<"%-32s|\n", CountedText<8>>(),
                               line_room<"%s%s\n", CountedText<40>, CountedText<40>>()) +
                        line_room<"%32d\n", std::int64_t>();
  std::string memory;
  auto out = std::make_unique<Output>();
  attach_memory(*out, memory);
  out->used = Output::capacity - room.bytes();
  // Choice 1 is the second line, the longer one, with two fields of forty line feeds each.
  print_block(*out, one_of(1, block_line<"%-32s|\n">(id), block_line<"%s%s\n">(longest, longest)),
              block_line<"%32d\n">(widest));
  // Eighty line feeds leave as 160 bytes, then 2 for the line end, 32 for the number and 2 for its
  // line end. A flush on the way would have lowered `used`, and the sum would not match.
  EXPECT_EQ(out->used, Output::capacity - room.bytes() + 160 + 2 + 32 + 2); // no flush
}

} // namespace
} // namespace zudezuv
