#include "common/byte_scan.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <string_view>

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
