#include "common/input.h"
#include "fixture/fixture.h"

#include <gtest/gtest.h>
#include <string>

namespace zudezuv {
namespace {

// Records that do not divide the reader's buffer are still handed out whole
// and in order, in place; a final fragment is not.
TEST(Reader, NextRecordHandsOutWholeRecordsAcrossRefills) {
  constexpr std::size_t size = 179;
  const std::size_t count = 3 * Reader::capacity / size;
  std::string content;
  for (std::size_t i = 0; i < count; ++i)
    content += std::string(size, static_cast<char>('A' + i % 26));
  content += "fragment";
  fixture::TempDir dir;
  Reader reader;
  open_reader(reader, dir.write("RECORDS", content));
  std::size_t seen = 0;
  while (const unsigned char* record = next_record(reader, size)) {
    ASSERT_EQ(std::string(reinterpret_cast<const char*>(record), size),
              content.substr(seen * size, size))
        << "record " << seen;
    ++seen;
  }
  EXPECT_EQ(seen, count);
  EXPECT_EQ(next_record(reader, size), nullptr);
}

TEST(Reader, MissingFileHasNoRecord) {
  Reader reader;
  open_reader(reader, "/nonexistent/zudezuv/RECORDS");
  EXPECT_EQ(next_record(reader, 6), nullptr);
}

} // namespace
} // namespace zudezuv
