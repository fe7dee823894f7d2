#include "common/record_layout.h"
#include "fixture/fixture.h"
#include "fixture/reference_reading.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace zudezuv {
namespace {

// A counted field of a 10-byte slot at offset 2 of a 16-byte record: read
// where it lies, and copied out, it holds what a plain reading of the count
// gives (the count capped at the slot), NULs included; its text ends at
// the first NUL.
TEST(CountedField, TakesTheCountCappedAtTheSlot) {
  struct Case {
    std::string field; // the count byte and the bytes after it
    std::string stored;
    std::string text;
  } cases[] = {
      {std::string("\x00HELLO", 6), "", ""},
      {"\x05HELLOWORLD", "HELLO", "HELLO"},
      {"\x0AHELLOWORLD", "HELLOWORLD", "HELLOWORLD"},
      {"\xFFHELLOWORLDXX", "HELLOWORLD", "HELLOWORLD"}, // count above the slot; never unsigned
      {std::string("\x05"
                   "a\0bcd",
                   6),
       std::string("a\0bcd", 5), "a"}, // NULs are kept, the text ends at the first
  };
  for (const Case& c : cases) {
    fixture::Record record(16);
    record.raw(0, "xx").raw(2, c.field);
    const std::span<const unsigned char, 16> bytes(
        reinterpret_cast<const unsigned char*>(record.bytes.data()), 16);
    char want[11];
    const std::size_t n =
        fixture::copy_counted_field(want, std::span<const unsigned char>(bytes), 2, 10);
    ASSERT_EQ(std::string(want, n), c.stored) << testing::PrintToString(c.field);

    const CountedSlot<10> slot = read(bytes, layout::Text<2, 10>{});
    EXPECT_EQ(std::string(slot.bytes, slot.stored), c.stored) << testing::PrintToString(c.field);
    EXPECT_EQ(slot.text(), c.text) << testing::PrintToString(c.field);

    const CountedText<10> owned = owned_text(slot);
    EXPECT_EQ(owned.stored, n);
    EXPECT_EQ(owned.text(), c.text) << testing::PrintToString(c.field);
    // Every byte after the stored ones is a NUL, the terminator included.
    EXPECT_EQ(std::string(owned.bytes, sizeof owned.bytes),
              c.stored + std::string(sizeof owned.bytes - n, '\0'))
        << testing::PrintToString(c.field);
  }
}

// Whatever the slot (each copied in its own pieces), the copy is the field.
template <std::size_t Slot>
void check_owned_copy(const std::string& field) {
  fixture::Record record(Slot + 1);
  record.raw(0, field.substr(0, Slot + 1));
  const std::span<const unsigned char, Slot + 1> bytes(
      reinterpret_cast<const unsigned char*>(record.bytes.data()), Slot + 1);
  char want[Slot + 1];
  const std::size_t n =
      fixture::copy_counted_field(want, std::span<const unsigned char>(bytes), 0, Slot);
  const CountedText<Slot> owned = owned_text(read(bytes, layout::Text<0, Slot>{}));
  EXPECT_EQ(owned.stored, n) << Slot;
  EXPECT_EQ(std::memcmp(owned.bytes, want, n + 1), 0) << Slot;
}

TEST(CountedField, OwnedCopyIsTheFieldForEverySlot) {
  for (int count : {0, 1, 3, 7, 8, 15, 16, 17, 40, 79, 80, 255}) {
    std::string field(1, static_cast<char>(count));
    for (int i = 0; i < 90; ++i)
      field += static_cast<char>('A' + i % 26);
    check_owned_copy<3>(field);
    check_owned_copy<8>(field);
    check_owned_copy<12>(field);
    check_owned_copy<16>(field);
    check_owned_copy<40>(field);
    check_owned_copy<80>(field);
  }
}

} // namespace
} // namespace zudezuv
