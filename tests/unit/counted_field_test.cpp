#include "common/counted_field.h"
#include "fixture/fixture.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace zudezuv {
namespace {

std::span<const unsigned char> bytes_of(const std::string& s) {
  return {reinterpret_cast<const unsigned char*>(s.data()), s.size()};
}

TEST(CopyCountedField, TakesTheCountCappedAtSlotAndRecord) {
  struct Case {
    std::string record;
    std::size_t offset, slot;
    std::string stored;
  } cases[] = {
      {std::string("\x00HELLO", 6), 0, 10, ""},
      {"\x05HELLOWORLD", 0, 10, "HELLO"},
      {"\x05HELLOWORLD", 0, 3, "HEL"}, // count above the slot
      {"xx\x03"
       "abcdef",
       2, 8, "abc"}, // at an offset
      {"\xFF"
       "abc",
       0, 200, "abc"},  // never past the record
      {"ab", 2, 8, ""}, // count byte past the record
      {std::string("\x04"
                   "a\0bc",
                   5),
       0, 8, std::string("a\0bc", 4)}, // NULs are copied
  };
  for (const Case& c : cases) {
    char dest[256];
    std::size_t n = copy_counted_field(dest, bytes_of(c.record), c.offset, c.slot);
    EXPECT_EQ(std::string(dest, n), c.stored) << testing::PrintToString(c.record);
    EXPECT_EQ(dest[n], '\0');
  }
}

TEST(CopyCountedField, CountIsUnsigned) {
  fixture::Record record(256);
  record.counted(0, std::string(200, 'x'), 0xC8);
  char dest[256];
  EXPECT_EQ(copy_counted_field(dest, bytes_of(record.bytes), 0, 255), 200u);
}

// copy_counted_slot gives what copy_counted_field gives, and sets every
// byte of its destination.
template <std::size_t Slot>
void check_slot_copy(const std::string& record, std::size_t offset) {
  char want[Slot + 1];
  const std::size_t n = copy_counted_field(want, bytes_of(record), offset, Slot);
  char got[Slot + 1];
  std::memset(got, 'x', sizeof got);
  EXPECT_EQ(copy_counted_slot<Slot>(got, bytes_of(record), offset), n)
      << testing::PrintToString(record) << " at " << offset;
  EXPECT_EQ(std::string(got, n + 1), std::string(want, n + 1))
      << testing::PrintToString(record) << " at " << offset;
  EXPECT_EQ(std::string(got, sizeof got).find('x'), std::string::npos)
      << testing::PrintToString(record) << " at " << offset;
}

TEST(CopyCountedSlot, CopiesAsCopyCountedFieldAndSetsTheWholeSlot) {
  const std::string records[] = {
      std::string("\x00HELLOWORLD", 11),
      "\x05HELLOWORLD",
      "\x08HELLOWORLD",
      "\xFFHELLOWORLD",
      std::string("\x04"
                  "a\0bcdefgh",
                  10),
      "\x03"
      "ab",
      "",
  };
  for (const std::string& record : records) {
    for (std::size_t offset = 0; offset <= record.size() + 1; ++offset) {
      check_slot_copy<3>(record, offset);
      check_slot_copy<8>(record, offset);
      check_slot_copy<10>(record, offset);
    }
  }
}

TEST(CountedText, TextEndsAtTheFirstNul) {
  fixture::Record record(12);
  record.counted(0, std::string("ab\0cd", 5));
  auto field = decode_counted<8>(bytes_of(record.bytes), 0);
  EXPECT_EQ(field.stored, 5u);
  EXPECT_EQ(field.text(), "ab");
}

} // namespace
} // namespace zudezuv
