/*
 * Checks how the fixed-size records of the talk files are decoded. Each test builds a record's
 * bytes with the fixture, views them as a span of the exact record size, and compares the decoded
 * fields with what was put in. Counted texts are a count byte followed by a slot, and most of the
 * care goes to counts larger than the slot and to NULs inside the text.
 */
#include "fixture/talk_fixture.h"
#include "talk/talk_records.h"

#include <gtest/gtest.h>
#include <string>

namespace zudezuv::talk {
namespace {

// Line records and the room header, user records and the user file header,
// have one size each.
std::span<const unsigned char, line_record::size> line_bytes(const fixture::Record& record) {
  // The span points into record.bytes, so the record must hold at least this many bytes and
  // outlive the span.
  return std::span<const unsigned char, line_record::size>(
      reinterpret_cast<const unsigned char*>(record.bytes.data()), line_record::size);
}

std::span<const unsigned char, user_record::size> user_bytes(const fixture::Record& record) {
  return std::span<const unsigned char, user_record::size>(
      reinterpret_cast<const unsigned char*>(record.bytes.data()), user_record::size);
}

TEST(TalkLineRecord, DecodesTimeThenDateFromBytes9To12) {
  struct Case {
    std::string words; // bytes 9 to 12
    PackedTime time;
    PackedDate date;
  } cases[] = {
      {"\x3C\x7A\x52\x29", {15, 17, 56}, {2000, 10, 18}},
      {std::string(4, '\0'), {0, 0, 0}, {1980, 0, 0}},
      {"\xFF\xFF\xFF\xFF", {31, 63, 62}, {2107, 15, 31}}, // no range check
  };
  for (const Case& c : cases) {
    fixture::Record record(line_record::size);
    // The ID's count is at 0 with its text from 1, the time word at 9, the date word at 11, and
    // the line text's count at 13. For 3C 7A 52 29 the time word is 0x7A3C, 15:17:56, and the date
    // word 0x2952, 18 October 2000.
    record.counted(0, "abc").raw(9, c.words).counted(13, "hello");
    TalkLineRecord line = decode_line_record(line_bytes(record));
    EXPECT_EQ(line.speaker_id.text(), "abc");
    EXPECT_EQ(line.line_text.text(), "hello");
    EXPECT_EQ(line.line_time.hours, c.time.hours);
    EXPECT_EQ(line.line_time.minutes, c.time.minutes);
    EXPECT_EQ(line.line_time.seconds, c.time.seconds);
    EXPECT_EQ(line.line_date.year, c.date.year);
    EXPECT_EQ(line.line_date.month, c.date.month);
    EXPECT_EQ(line.line_date.day, c.date.day);
  }
}

TEST(TalkUserRecord, MarksAreOneBitEach) {
  struct Case {
    std::uint8_t flags;
    bool s, k, l;
  } cases[] = {
      {0x07, true, true, true},  {0x05, true, false, true},   {0xF8, false, false, false},
      {0x03, true, true, false}, {0x00, false, false, false},
  };
  // Bit 0 is s, bit 1 is k and bit 2 is l, so 0x05 sets s and l. The upper five bits set no mark,
  // as 0xF8 shows, but user_flags still keeps them.
  for (const Case& c : cases) {
    // The record is a temporary that is gone after this statement; only the flags and marks are
    // read from the result afterwards.
    TalkUserRecord user = decode_user_record(user_bytes(fixture::talk_user("id", "name", c.flags)));
    EXPECT_EQ(user.user_flags, c.flags);
    EXPECT_EQ(user.marks.s, c.s) << int(c.flags);
    EXPECT_EQ(user.marks.k, c.k) << int(c.flags);
    EXPECT_EQ(user.marks.l, c.l) << int(c.flags);
  }
}

// A count byte above its slot takes the slot's bytes and no more: never the
// next field's bytes, never past the record.
TEST(TalkRecords, CountsAreClampedToTheirSlots) {
  const std::string x80(80, 'x');
  {
    fixture::Record record(line_record::size);
    // One record is decoded both ways: the room title and the line text have their count at 13 and
    // a slot of 80 bytes, so a count of 255 gives 80.
    record.counted(13, x80, 255);
    EXPECT_EQ(decode_room_header(line_bytes(record)).room_title.text(), x80);
    EXPECT_EQ(decode_line_record(line_bytes(record)).line_text.text(), x80);
  }
  {
    fixture::Record record(line_record::size);
    // The ID's slot is bytes 1 to 8. A count of 9 taken as it stands would add the T at byte 9.
    record.counted(0, "abcdefgh", 9).u8(9, 'T'); // byte 9 is the time word
    EXPECT_EQ(decode_line_record(line_bytes(record)).speaker_id.text(), "abcdefgh");
  }
  {
    fixture::Record record(user_record::size);
    record.counted(0, "abcdefgh", 200); // the label holds 7 bytes at most
    EXPECT_EQ(decode_user_header(user_bytes(record)).room_label.text(), "abcdefg");
  }
  {
    fixture::Record record(user_record::size);
    // The ID's count reaches over the name's count byte at 13; the name's
    // count reaches over the flags at 30.
    record.counted(0, "123456789012", 13).counted(13, "ABCDEFGHIJKLMNOP", 20).u8(30, 'Z');
    TalkUserRecord user = decode_user_record(user_bytes(record));
    EXPECT_EQ(user.user_id.text(), "123456789012");
    EXPECT_EQ(user.user_name.text(), "ABCDEFGHIJKLMNOP");
    // The count is told as stored, 20, although the text stops at the 16 bytes of its slot, 14 to
    // 29.
    EXPECT_EQ(user.user_name_count, 20);
  }
}

TEST(TalkRecords, ANulEndsTheTextButNotTheCount) {
  // The explicit length keeps the NUL and what follows it: five bytes are counted, but the text
  // ends after two.
  const std::string with_nul("ab\0cd", 5);
  const fixture::Record line_record = fixture::talk_line(with_nul, {2000, 1, 1, 0, 0, 0}, with_nul);
  TalkLineRecord line = decode_line_record(line_bytes(line_record));
  EXPECT_EQ(line.speaker_id.text(), "ab");
  EXPECT_EQ(line.line_text.text(), "ab");
  const fixture::Record user_record = fixture::talk_user(with_nul, with_nul, 0);
  TalkUserRecord user = decode_user_record(user_bytes(user_record));
  EXPECT_EQ(user.user_id.text(), "ab");
  EXPECT_EQ(user.user_name.text(), "ab");
  EXPECT_EQ(user.user_name_count, 5);
  const fixture::Record room_head = fixture::talk_room_header(with_nul);
  EXPECT_EQ(decode_room_header(line_bytes(room_head)).room_title.text(), "ab");
  const fixture::Record user_head = fixture::talk_user_header(with_nul);
  EXPECT_EQ(decode_user_header(user_bytes(user_head)).room_label.text(), "ab");
}

} // namespace
} // namespace zudezuv::talk
