#include "common/format.h"

#include <climits>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>

namespace zudezuv {
namespace {

template <typename Write>
std::string captured(Write write) {
  std::string memory;
  Output out;
  attach_memory(out, memory);
  write(out);
  flush(out);
  return memory;
}

// Each conversion is checked against the C library's printf of its format.
TEST(Format, IntegersMatchPrintf) {
  const std::int64_t values[] = {0,      7,     -7,     42,    -42,       1234,    12345,
                                 -12345, 32767, -32768, 65535, 123456789, INT_MIN, INT_MAX};
  struct Conversion {
    const char* format;
    int width;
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

TEST(Format, UnsignedMatchPrintf) {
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

TEST(Format, TextFieldLineFeedsLeaveAsCrLf) {
  EXPECT_EQ(captured([](Output& o) { put_text(o, "a\nb", 5, Pad::left); }), "a\r\nb  ");
}

TEST(Format, CText) {
  const char buffer[6] = {'a', 'b', '\0', 'c', 'd', 'e'};
  EXPECT_EQ(c_text(buffer, sizeof buffer), "ab");
  const char full[3] = {'x', 'y', 'z'};
  EXPECT_EQ(c_text(full, sizeof full), "xyz");
}

} // namespace
} // namespace zudezuv
