/*
 * Checks that little-endian words are read low byte first and that packed dates and times split
 * into their fields, even where the values name no real day or hour.
 */
#include "common/bytes.h"
#include "common/packed_datetime.h"

#include <gtest/gtest.h>

namespace zudezuv {
namespace {

TEST(PackedDate, DecodesWithoutRangeChecks) {
  struct Case {
    unsigned char low, high;
    int year, month, day, two_digit;
  } cases[] = {
      {0x21, 0x28, 2000, 1, 1, 0},   {0x9F, 0x1F, 1995, 12, 31, 95}, {0x00, 0x00, 1980, 0, 0, 80},
      {0xFF, 0xFF, 2107, 15, 31, 7}, {0x52, 0x29, 2000, 10, 18, 0},
  };
  // Bytes 9F 1F make the word 0x1F9F: the top seven bits are 15, counted from 1980, so 1995; the
  // next four are 12 and the low five 31.
  for (const Case& c : cases) {
    const unsigned char bytes[] = {c.low, c.high};
    PackedDate d = decode_date(le16(bytes));
    EXPECT_EQ(d.year, c.year);
    EXPECT_EQ(d.month, c.month);
    EXPECT_EQ(d.day, c.day);
    EXPECT_EQ(two_digit_year(d), c.two_digit);
  }
}

TEST(PackedTime, DecodesWithoutRangeChecks) {
  struct Case {
    unsigned char low, high;
    int hours, minutes, seconds;
  } cases[] = {
      {0x7D, 0xBF, 23, 59, 58}, {0x00, 0x60, 12, 0, 0}, {0x1F, 0xFF, 31, 56, 62},
      {0x3C, 0x7A, 15, 17, 56}, {0x00, 0x00, 0, 0, 0},
  };
  // Seconds are stored halved: 7D BF is 0xBF7D, with hours 23, minutes 59 and 29 in the low five
  // bits, told as 58.
  for (const Case& c : cases) {
    const unsigned char bytes[] = {c.low, c.high};
    PackedTime t = decode_time(le16(bytes));
    EXPECT_EQ(t.hours, c.hours);
    EXPECT_EQ(t.minutes, c.minutes);
    EXPECT_EQ(t.seconds, c.seconds);
  }
}

TEST(LittleEndian, ReadsLowByteFirst) {
  const unsigned char bytes[] = {0x34, 0x12, 0xFF, 0xFF, 0x78, 0x56};
  EXPECT_EQ(le16(bytes), 0x1234);
  EXPECT_EQ(le16_signed(bytes + 2), -1);
  EXPECT_EQ(le32(bytes + 2), 0x5678FFFFu);
}

} // namespace
} // namespace zudezuv
