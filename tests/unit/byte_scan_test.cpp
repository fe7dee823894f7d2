#include "common/byte_scan.h"

#include <gtest/gtest.h>
#include <string>

namespace zudezuv {
namespace {

// The first NUL or LF, read byte by byte.
std::size_t plain_find(const std::string& bytes) {
  std::size_t i = bytes.find_first_of(std::string("\0\n", 2));
  return i == std::string::npos ? bytes.size() : i;
}

// Every size the fields of the records have and the ones around the scan's
// word and vector widths, with the byte to find at every position (and
// none), after bytes that are neither (0x01, 0x0B and 0xFF, which sit next
// to NUL and LF).
template <std::size_t Size>
void check_size() {
  for (char hit : {'\0', '\n'}) {
    for (std::size_t at = 0; at <= Size; ++at) {
      std::string bytes(Size, 'a');
      for (std::size_t i = 0; i < Size; ++i)
        bytes[i] = "\x01\x0B\xFF"[i % 3];
      if (at < Size)
        bytes[at] = hit;
      if (at + 1 < Size)
        bytes[at + 1] = hit == '\0' ? '\n' : '\0'; // the other one right after
      const std::size_t want = plain_find(bytes);
      EXPECT_EQ(find_nul_or_lf_in<Size>(bytes.data()), want) << Size << " at " << at;
      EXPECT_EQ(find_nul_or_lf(bytes.data(), Size), want) << Size << " at " << at;
    }
  }
}

TEST(ByteScan, FindsTheFirstNulOrLineFeed) {
  check_size<1>();
  check_size<4>();
  check_size<7>();
  check_size<8>();
  check_size<9>();
  check_size<13>();
  check_size<15>();
  check_size<16>();
  check_size<17>();
  check_size<31>();
  check_size<32>();
  check_size<41>();
  check_size<69>();
  check_size<81>();
}

} // namespace
} // namespace zudezuv
