#include "command/typed_words.h"

#include <gtest/gtest.h>

namespace zudezuv {
namespace {

// Inserts, deletions, changes and two bytes swapped side by side count one
// each; A to Z match a to z.
TEST(EditDistance, CountsSingleByteEdits) {
  const struct {
    const char* a;
    const char* b;
    std::size_t distance;
  } cases[] = {
      {"", "", 0},
      {"SAMPLE", "SAMPLE", 0},
      {"sample", "SAMPLE", 0},
      {"SAMPEL", "SAMPLE", 1},
      {"SAMPL", "SAMPLE", 1},
      {"SAMPLES", "SAMPLE", 1},
      {"SIMPLE", "SAMPLE", 1},
      {"", "ABC", 3},
      {"ABC", "", 3},
      {"ABC", "CBA", 2},
      {"ABCD", "BADC", 2},
      {"GENERAL", "GNEERLA", 2},
      {"\x82\xa0", "\x82\xa1", 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(edit_distance(c.a, c.b), c.distance) << c.a << " " << c.b;
    EXPECT_EQ(edit_distance(c.b, c.a), c.distance) << c.b << " " << c.a;
  }
}

} // namespace
} // namespace zudezuv
