/*
 * Checks how the 105-byte note record, the 6-byte base note entry and the 12-hour clock are
 * decoded. The record cases start from one typical record, overwrite bytes at fixed offsets and
 * pass the result through decode, which flattens the NoteRecord into a Decoded that can be
 * compared and printed whole. The expected side starts from typical_decoded and takes the matching
 * change, so a case also fails when a patch disturbs a field it does not name. The last two tests
 * run tables of their own straight through decode_base_note_entry and twelve_hour.
 */
#include "fixture/notes_fixture.h"
#include "notes/base_note_entry.h"
#include "notes/note_record.h"
#include "notes/twelve_hour.h"

#include <gtest/gtest.h>
#include <span>
#include <string>

namespace zudezuv {
namespace {

using fixture::NoteFields;
using fixture::Record;

// The decoded values of a record, as texts and numbers to compare.
struct Decoded {
  std::string title;
  int hours, minutes;
  int year, month, day;
  std::string author_id, author_name;
  std::uint32_t text_offset;
  unsigned text_length;
  std::string note_kind;
  // Worked out by kind_of from the stored text, and held beside that text so that both are
  // compared.
  NoteKind kind;
  int response_count, next_record, note_number;
  bool deleted, closed, author_write_only;
  bool operator==(const Decoded&) const = default;
};

// GoogleTest finds this by argument lookup and prints both sides of a failed comparison with it.
// PrintToString quotes the texts, so an empty one or a stray control byte shows.
std::ostream& operator<<(std::ostream& os, const Decoded& d) {
  return os << testing::PrintToString(d.title) << " " << d.hours << ":" << d.minutes << " "
            << d.year << "/" << d.month << "/" << d.day << " "
            << testing::PrintToString(d.author_id) << " " << testing::PrintToString(d.author_name)
            << " @" << d.text_offset << "+" << d.text_length << " "
            << testing::PrintToString(d.note_kind) << "/" << static_cast<int>(d.kind) << " rc"
            << d.response_count << " next" << d.next_record << " no" << d.note_number << " flags"
            << d.deleted << d.closed << d.author_write_only;
}

Decoded decode(const Record& record) {
  EXPECT_EQ(record.bytes.size(), note_record::size);
  auto bytes = reinterpret_cast<const unsigned char*>(record.bytes.data());
  // The span's extent is fixed, so the count given must equal note_record::size.
  NoteRecord n = decode_note_record(std::span<const unsigned char, note_record::size>(bytes, 105));
  // The values are matched to Decoded by position, so the two orders must change together. The
  // texts are copied into strings because n ends with this function.
  return {std::string(n.title.text()),
          n.note_time.hours,
          n.note_time.minutes,
          n.note_date.year,
          n.note_date.month,
          n.note_date.day,
          std::string(n.author_id.text()),
          std::string(n.author_name.text()),
          n.text_offset,
          n.text_length,
          std::string(n.note_kind.text()),
          kind_of(n),
          n.response_count,
          n.next_record,
          n.note_number,
          n.deleted,
          n.closed,
          n.author_write_only};
}

// The seconds have no member in Decoded; setting them shows that they do not spill into the
// minutes.
const NoteFields typical{.title = "Welcome",
                         .year = 1996,
                         .month = 4,
                         .day = 7,
                         .hours = 13,
                         .minutes = 5,
                         .seconds = 58,
                         .author_id = "KIV00012",
                         .author_name = "Taro Yamada",
                         .kind = "Bas",
                         .response_count = 3,
                         .next_record = 17,
                         .note_number = 4,
                         .deleted = 0,
                         .closed = 1,
                         .author_write_only = 0,
                         .text_offset = 0x12345678,
                         .text_length = 300};

// Must be kept in step with `typical`: closed = 1 becomes true, and "Bas" gives NoteKind::base.
const Decoded typical_decoded{
    "Welcome",      13, 5,  1996, 4,     7,    "KIV00012", "Taro Yamada", 0x12345678, 300, "Bas",
    NoteKind::base, 3,  17, 4,    false, true, false};

// `typical` with one change, decoded as `typical_decoded` with one change.
template <typename Change>
Decoded expect(Change change) {
  Decoded d = typical_decoded;
  change(d);
  return d;
}

TEST(NoteRecord, DecodesEachFieldAtItsOffset) {
  // Fills the title slot, bytes 1 to 40, exactly; the time word follows at 41, so obeying the
  // count of 200 would run into it.
  const std::string forty(40, 'T');
  struct Case {
    const char* what;
    Record record;
    Decoded expected;
  } cases[] = {
      {"typical", fixture::note_record(typical), typical_decoded},
      {"count over the title slot keeps 40 bytes",
       fixture::note_record(typical).raw(1, forty).u8(0, 200),
       expect([&](Decoded& d) { d.title = forty; })},
      {"counts over the id, name and kind slots stop at the next field",
       fixture::note_record(typical)
           .raw(45, "\x09IDIDIDID")
           .raw(54, "\xFFNNNNNNNNNNNNNNNN")
           .counted(79, "Res", 5),
       expect([](Decoded& d) {
         // The id's count says 9 but its slot holds 8 bytes, 46 to 53, before the name's count at
         // 54.
         d.author_id = "IDIDIDID";
         d.author_name = "NNNNNNNNNNNNNNNN";
         d.note_kind = "Res";
         d.kind = NoteKind::response;
       })},
      {"a NUL among the kept bytes ends the text",
       fixture::note_record(typical).counted(0, std::string("AB\0CD", 5)),
       expect([](Decoded& d) { d.title = "AB"; })},
      {"only the low 16 bits of the text length",
       fixture::note_record(typical).le32(75, 0x0001FFFF),
       expect([](Decoded& d) { d.text_length = 65535; })},
      {"a text length of exactly 65,536 is 0", fixture::note_record(typical).le32(75, 0x00010000),
       expect([](Decoded& d) { d.text_length = 0; })},
      {"signed numbers",
       fixture::note_record(typical).le16(83, 0xFFFE).le16(87, 0xFFFF).le16(95, 0x8000),
       expect([](Decoded& d) {
         // The words are two's complement: 0xFFFE is 65534 - 65536 = -2, and 0x8000 is the lowest
         // value, -32768.
         d.response_count = -2;
         d.next_record = -1;
         d.note_number = -32768;
       })},
      {"flags on bit 0 alone", fixture::note_record(typical).u8(97, 0xFF).u8(98, 0xFE).u8(99, 0x03),
       expect([](Decoded& d) {
         // 0xFF and 0x03 have bit 0 set; 0xFE has it clear, so closed turns false although seven
         // other bits are set.
         d.deleted = true;
         d.closed = false;
         d.author_write_only = true;
       })},
      {"time and date words unchecked",
       fixture::note_record(typical).le16(41, 0xFFFF).le16(43, 0x0000), expect([](Decoded& d) {
         // All bits set give the largest 5-bit hour and 6-bit minute, 31 and 63. A zero date word
         // gives month 0 and day 0, with years counted from 1980.
         d.hours = 31;
         d.minutes = 63;
         d.year = 1980;
         d.month = 0;
         d.day = 0;
       })},
  };
  for (const Case& c : cases)
    EXPECT_EQ(decode(c.record), c.expected) << c.what;
}

TEST(NoteRecord, KindIsComparedExactly) {
  // Case and length both matter, and a text that fits neither kind decodes as other instead of
  // failing. The NUL case stores three bytes, but its text ends at "Ba".
  struct Case {
    std::string stored;
    NoteKind kind;
  } cases[] = {
      {"Bas", NoteKind::base},  {"Res", NoteKind::response},
      {"bas", NoteKind::other}, {"RES", NoteKind::other},
      {"Ba", NoteKind::other},  {"", NoteKind::other},
      {"Msg", NoteKind::other}, {std::string("Ba\0", 3), NoteKind::other},
  };
  for (const Case& c : cases) {
    Record r = fixture::note_record(typical).counted(79, c.stored);
    EXPECT_EQ(decode(r).kind, c.kind) << testing::PrintToString(c.stored);
  }
}

// The first two bytes are the number, low byte first: 0x34, 0x12 gives 0x1234. The other four must
// not affect it, whatever they hold.
TEST(BaseNoteEntry, IsASignedRecordNumber) {
  struct Case {
    unsigned char bytes[6];
    int base_record;
  } cases[] = {
      {{0x00, 0x00, 0xAA, 0xBB, 0xCC, 0xDD}, 0},
      {{0x34, 0x12, 0, 0, 0, 0}, 0x1234},
      {{0xFF, 0x7F, 0, 0, 0, 0}, 32767},
      {{0xFF, 0xFF, 0, 0, 0, 0}, -1},
      {{0x00, 0x80, 0xFF, 0xFF, 0xFF, 0xFF}, -32768},
  };
  for (const Case& c : cases)
    EXPECT_EQ(decode_base_note_entry(c.bytes).base_record, c.base_record);
}

// Hours from 12 up are pm and lose 12, and only a plain 0 becomes 12. Hours past 23 follow the
// same rule unchecked, since a record can decode to 31: 31 - 12 gives 19 pm.
TEST(TwelveHour, ShowsAmAndPmWithTwelveForZero) {
  struct Case {
    int hours;
    int hour;
    std::string_view suffix;
  } cases[] = {
      {0, 12, "am"},  {1, 1, "am"},   {11, 11, "am"}, {12, 12, "pm"}, {13, 1, "pm"},
      {23, 11, "pm"}, {24, 12, "pm"}, {25, 13, "pm"}, {31, 19, "pm"},
  };
  for (const Case& c : cases) {
    TwelveHour shown = twelve_hour(c.hours);
    EXPECT_EQ(shown.hour, c.hour) << c.hours;
    EXPECT_EQ(shown.suffix, c.suffix) << c.hours;
  }
}

} // namespace
} // namespace zudezuv
