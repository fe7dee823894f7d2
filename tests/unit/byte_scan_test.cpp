#include "common/byte_scan.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <string_view>

namespace zudezuv {
namespace {

// The first NUL or LF, read byte by byte.
std::size_t plain_find(const std::string& bytes) {
  std::size_t i = bytes.find_first_of(std::string("\0\n", 2));
  return i == std::string::npos ? bytes.size() : i;
}

// Every slot the fields of the records have and the ones around the scan's
// piece widths (a slot and its terminator: Slot + 1 bytes), with the byte
// to find at every position (and none), after bytes that are neither (0x01,
// 0x0B and 0xFF, which sit next to NUL and LF).
template <std::size_t Slot>
void check_slot() {
  constexpr std::size_t size = Slot + 1;
  for (char hit : {'\0', '\n'}) {
    for (std::size_t at = 0; at <= size; ++at) {
      std::string bytes(size, 'a');
      for (std::size_t i = 0; i < size; ++i)
        bytes[i] = "\x01\x0B\xFF"[i % 3];
      if (at < size)
        bytes[at] = hit;
      if (at + 1 < size)
        bytes[at + 1] = hit == '\0' ? '\n' : '\0'; // the other one right after
      const std::size_t want = plain_find(bytes);
      EXPECT_EQ(find_nul_or_lf_in_slot<Slot>(bytes.data()), want) << Slot << " at " << at;
      EXPECT_EQ(find_nul_or_lf(bytes.data(), size), want) << Slot << " at " << at;
    }
  }
  // A field where it lies in its record: only the first n bytes count, and
  // nothing past the slot is read (the slot ends its allocation, for ASan);
  // a counted field's text ends at its first NUL (find_nul_in_slot).
  const auto slot = std::make_unique<char[]>(Slot);
  for (char hit : {'\0', '\n'}) {
    for (std::size_t at = 0; at <= Slot; ++at) {
      for (std::size_t i = 0; i < Slot; ++i)
        slot[i] = i == at ? hit : "\x01\x0B\xFF"[i % 3];
      if (at + 1 < Slot)
        slot[at + 1] = hit == '\0' ? '\n' : '\0';
      for (std::size_t n = 0; n <= Slot; ++n) {
        const std::size_t want = plain_find(std::string(slot.get(), n));
        EXPECT_EQ(find_nul_or_lf_in_count<Slot>(slot.get(), n), want)
            << Slot << " at " << at << " counting " << n;
        const std::size_t nul = std::string(slot.get(), n).find('\0');
        EXPECT_EQ(find_nul_in_slot<Slot>(slot.get(), n), nul == std::string::npos ? n : nul)
            << Slot << " at " << at << " counting " << n;
      }
    }
  }
  // copy_slot keeps the first n bytes and clears the rest, the terminator too.
  std::string source(Slot + 8, '\0');
  for (std::size_t i = 0; i < source.size(); ++i)
    source[i] = static_cast<char>('A' + i % 50);
  for (std::size_t n = 0; n <= Slot; ++n) {
    std::string dest(size, 'x');
    copy_slot<Slot>(dest.data(), reinterpret_cast<const unsigned char*>(source.data()), n);
    EXPECT_EQ(dest, source.substr(0, n) + std::string(size - n, '\0')) << Slot << " keeping " << n;
  }
}

TEST(ByteScan, SlotsAreScannedAndCopiedPieceByPiece) {
  check_slot<0>();
  check_slot<3>();
  check_slot<6>();
  check_slot<7>();
  check_slot<8>();
  check_slot<12>();
  check_slot<14>();
  check_slot<15>();
  check_slot<16>();
  check_slot<17>();
  check_slot<30>();
  check_slot<31>();
  check_slot<40>();
  check_slot<68>();
  check_slot<80>();
}

// The first LF not right after a CR, read byte by byte; `after_cr` says
// whether the byte before the run is one.
std::size_t plain_find_lone_lf(const std::string& bytes, bool after_cr) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\n' && (i == 0 ? !after_cr : bytes[i - 1] != '\r'))
      return i;
  }
  return bytes.size();
}

TEST(ByteScan, FindsTheFirstLoneLineFeedPastNuls) {
  for (std::size_t size : {1u, 2u, 16u, 17u, 18u, 33u, 50u}) {
    for (std::size_t at = 0; at < size; ++at) {
      const std::string_view marks[] = {"\n", "\r\n", std::string_view("\0\n", 2), "\r\r\n"};
      for (std::string_view mark : marks) {
        std::string bytes(size, '\0');
        bytes.replace(at, std::min(mark.size(), size - at), mark.substr(0, size - at));
        for (bool after_cr : {false, true}) {
          EXPECT_EQ(find_lone_lf(bytes.data(), bytes.size(), after_cr),
                    plain_find_lone_lf(bytes, after_cr))
              << testing::PrintToString(bytes) << (after_cr ? " after a CR" : "");
        }
      }
    }
  }
}

// The first NUL or LF not right after a CR, read byte by byte.
std::size_t plain_find_lone(const std::string& bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\0' || (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')))
      return i;
  }
  return bytes.size();
}

TEST(ByteScan, FindsTheFirstNulOrLoneLineFeed) {
  for (std::size_t size : {1u, 2u, 15u, 16u, 17u, 31u, 32u, 33u, 50u}) {
    for (std::size_t at = 0; at < size; ++at) {
      const std::string_view marks[] = {"\n", "\r\n", std::string_view("\0", 1), "\r\r\n"};
      for (std::string_view mark : marks) {
        std::string bytes(size, 'x');
        bytes.replace(at, std::min(mark.size(), size - at), mark.substr(0, size - at));
        EXPECT_EQ(find_nul_or_lone_lf(bytes.data(), bytes.size()), plain_find_lone(bytes))
            << testing::PrintToString(bytes);
      }
    }
  }
  // A CR LF pair split at each sixteen-byte boundary is still a pair.
  std::string pairs;
  while (pairs.size() < 70)
    pairs += "abcdefghijklmn\r\n\r\nx";
  for (std::size_t n = 0; n <= pairs.size(); ++n)
    EXPECT_EQ(find_nul_or_lone_lf(pairs.data(), n), plain_find_lone(pairs.substr(0, n))) << n;
}

} // namespace
} // namespace zudezuv
