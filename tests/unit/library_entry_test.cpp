/*
 * Builds 179-byte library records and checks what decode_library_entry reads from them. A record
 * passes through decoded, which presents its bytes as the fixed-size span the decoder takes, and
 * the tests compare the resulting entry with literal values. All but the last test place bytes by
 * explicit offset, so they pin the layout itself; the last one sets fields by name through
 * library_record. Each test builds its own records, so their order does not matter.
 */
#include "fixture/library_fixture.h"
#include "library/library_entry.h"

#include <gtest/gtest.h>
#include <string>

namespace zudezuv {
namespace {

// A wrong size is recorded as a failure but does not stop the call: ASSERT_EQ needs a function
// returning void. The record must hold library_entry::size bytes, since a span made from a pointer
// and a count cannot check them.
LibraryEntry decoded(const fixture::Record& record) {
  EXPECT_EQ(record.bytes.size(), library_entry::size);
  return decode_library_entry(std::span<const unsigned char, library_entry::size>(
      reinterpret_cast<const unsigned char*>(record.bytes.data()), library_entry::size));
}

// The text fields are capped at their slots and cut at a NUL; a field never
// takes bytes of the field after it.
TEST(LibraryEntry, TextFieldsAreCappedAtTheirSlotAndEndAtANul) {
  using Text = std::string_view (*)(const LibraryEntry&);
  // Lambdas without captures convert to plain function pointers, which lets one table hold cases
  // for different fields.
  const Text filename = [](const LibraryEntry& e) { return e.filename.text(); };
  const Text author_id = [](const LibraryEntry& e) { return e.author_id.text(); };
  const Text author_name = [](const LibraryEntry& e) { return e.author_name.text(); };
  const Text desc = [](const LibraryEntry& e) { return e.desc.text(); };
  const Text kind = [](const LibraryEntry& e) { return e.kind.text(); };
  // The bytes from each slot on, running into the next fields.
  const std::string filename_on = std::string(40, 'F') + "XYZ";
  const std::string author_id_on = "ABCDEFGH";
  // A slot's text starts right after its count byte. The filename count is at 3 and its 40 bytes
  // fill 4 to 43, so XYZ lands on 44 to 46, the last being the low byte of the date; a count of 41
  // taken at its word would add the X. Likewise an author_id count of 9 would reach the Z at 57,
  // where the next count lives.
  struct Case {
    const char* what;
    fixture::Record record;
    Text field;
    std::string expected;
  } cases[] = {
      {"filename count 0", fixture::Record(179).counted(3, filename_on, 0), filename, ""},
      {"filename count 5", fixture::Record(179).counted(3, filename_on, 5), filename, "FFFFF"},
      {"filename count 41", fixture::Record(179).counted(3, filename_on, 41), filename,
       std::string(40, 'F')},
      {"filename count 255", fixture::Record(179).counted(3, filename_on, 255), filename,
       std::string(40, 'F')},
      {"author_id of exactly 8 bytes, author_name count after it",
       fixture::Record(179).counted(48, author_id_on).u8(57, 3).raw(58, "Bob"), author_id,
       "ABCDEFGH"},
      {"author_id count 9 stops before the author_name count byte",
       fixture::Record(179).counted(48, author_id_on, 9).u8(57, 'Z'), author_id, "ABCDEFGH"},
      {"author_name count 200",
       fixture::Record(179).counted(57, std::string(16, 'n') + "\x07", 200), author_name,
       std::string(16, 'n')},
      {"desc count 68 with a NUL as its tenth byte",
       fixture::Record(179).counted(82, std::string("123456789\0abc", 13), 68), desc, "123456789"},
      {"desc count 255", fixture::Record(179).counted(82, std::string(68, 'd') + "\x05", 255), desc,
       std::string(68, 'd')},
      {"desc starting with a NUL", fixture::Record(179).counted(82, std::string("\0ab", 3)), desc,
       ""},
      {"kind count 255 stops before the unused bytes",
       fixture::Record(179).counted(153, "LZH archive!MORE", 255), kind, "LZH archive!"},
      {"Shift-JIS bytes pass unchanged, cut on a byte",
       fixture::Record(179).counted(153, "\x83\x65\x83\x4C\x83\x58\x83\x67\x83\x74\x83\x40\x83\x43",
                                    14),
       kind, "\x83\x65\x83\x4C\x83\x58\x83\x67\x83\x74\x83\x40"},
  };
  // The decoded entry is a temporary that lasts until the comparison is done, so a view into it is
  // still valid there. Storing the view first and comparing later would not keep the entry alive.
  for (const Case& c : cases)
    EXPECT_EQ(c.field(decoded(c.record)), c.expected) << c.what;
}

TEST(LibraryEntry, NumbersAreLittleEndianWithTheirSignedness) {
  // The top bit is set in each number except the size, so a wrong signedness shows: 0xFFFB is
  // 65531 unsigned but -5 as a signed 16-bit value.
  fixture::Record record = fixture::Record(179)
                               .le16(0, 0xFFFB)      // number -5
                               .u8(2, 0xE0)          // type
                               .le32(74, 0xFFFFFFFE) // description_offset
                               .le32(78, 0x80000001) // description_length
                               .le16(151, 0x8000)    // access -32768
                               .le32(171, 12345678)  // size
                               .u8(44, 0xFF)
                               .u8(45, 0xFF) // unused bytes
                               .raw(166, "\xFF\xFF\xFF\xFF\xFF");
  LibraryEntry e = decoded(record);
  EXPECT_EQ(e.number, -5);
  // Where plain char is signed, 0xE0 would compare as -32 without the cast.
  EXPECT_EQ(static_cast<unsigned char>(e.type), 0xE0);
  EXPECT_EQ(e.description_offset, 0xFFFFFFFEu);
  EXPECT_EQ(e.description_length, 0x80000001u);
  EXPECT_EQ(e.access, -32768);
  EXPECT_EQ(e.file_size, 12345678u);
  // Both counts are zero, so the 0xFF bytes just past these two slots must not show up as text.
  EXPECT_EQ(e.filename.text(), "");
  EXPECT_EQ(e.kind.text(), "");
}

TEST(LibraryEntry, DatesAndStampDecodeWithoutRangeChecks) {
  // The year is the top seven bits plus 1980, then come four bits of month and five of day: 0x2821
  // splits into 20, 1 and 1. Month 0 or 13 comes through as stored.
  struct Case {
    std::uint16_t word;
    int year, month, day;
  } cases[] = {
      {0x2821, 2000, 1, 1},                               // stored year 20
      {static_cast<std::uint16_t>(127 << 9), 2107, 0, 0}, // stored year 127, month 0
      {static_cast<std::uint16_t>((15 << 9) | (13 << 5) | 31), 1995, 13, 31},
      {0x0000, 1980, 0, 0},
  };
  for (const Case& c : cases) {
    LibraryEntry e = decoded(fixture::Record(179).le16(46, c.word).le16(177, c.word));
    // The same word sits at 46 and at 177, so both dates must decode alike.
    for (const PackedDate& d : {e.date, e.stamp_date}) {
      EXPECT_EQ(d.year, c.year) << c.word;
      EXPECT_EQ(d.month, c.month) << c.word;
      EXPECT_EQ(d.day, c.day) << c.word;
    }
  }
  // The time word comes first, the date word right after it.
  LibraryEntry e = decoded(fixture::Record(179).le16(175, 0xBF7D).le16(177, 0x2821));
  // 0xBF7D splits into 23, 59 and 29, and seconds are stored halved, hence 58. With the two words
  // swapped, the year would come out as 2075.
  EXPECT_EQ(e.stamp_time.hours, 23);
  EXPECT_EQ(e.stamp_time.minutes, 59);
  EXPECT_EQ(e.stamp_time.seconds, 58);
  EXPECT_EQ(e.stamp_date.year, 2000);
  // Nothing was written at 46, so this date stays at the zero word's year, untouched by the stamp.
  EXPECT_EQ(e.date.year, 1980);
}

TEST(LibraryEntry, TheFixtureRecordDecodesToItsFields) {
  fixture::Record record = fixture::library_record({
      .number = 7,
      .type = 'B',
      .filename = "GAME.LZH",
      .date = fixture::date_word(1995, 3, 4),
      .author_id = "KIV00012",
      .author_name = "Hanako",
      .description_offset = 4000000000u,
      .description_length = 70000,
      .desc = "A game",
      .access = 12,
      .kind = "LZH",
      .size = 70000,
      .stamp_time = fixture::time_word(21, 5, 58),
      .stamp_date = fixture::date_word(1995, 3, 3),
  });
  LibraryEntry e = decoded(record);
  EXPECT_EQ(e.number, 7);
  EXPECT_EQ(e.type, 'B');
  EXPECT_EQ(e.filename.text(), "GAME.LZH");
  EXPECT_EQ(e.date.year, 1995);
  EXPECT_EQ(e.date.month, 3);
  EXPECT_EQ(e.date.day, 4);
  EXPECT_EQ(e.author_id.text(), "KIV00012");
  EXPECT_EQ(e.author_name.text(), "Hanako");
  // Four billion does not fit a signed 32-bit integer, and 70000 does not fit 16 bits, so narrower
  // fields would fail here.
  EXPECT_EQ(e.description_offset, 4000000000u);
  EXPECT_EQ(e.description_length, 70000u);
  EXPECT_EQ(e.desc.text(), "A game");
  EXPECT_EQ(e.access, 12);
  EXPECT_EQ(e.kind.text(), "LZH");
  EXPECT_EQ(e.file_size, 70000u);
  EXPECT_EQ(e.stamp_time.hours, 21);
  EXPECT_EQ(e.stamp_time.minutes, 5);
  EXPECT_EQ(e.stamp_time.seconds, 58);
  // The stamp is a day earlier than the entry's date, which tells the two fields apart.
  EXPECT_EQ(e.stamp_date.day, 3);
}

} // namespace
} // namespace zudezuv
