#include "fixture/fixture.h"
#include "fixture/library_fixture.h"
#include "library/library_walk.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace zudezuv {
namespace {

std::vector<int> walked_numbers(const std::string& dir, std::size_t stop_after = SIZE_MAX) {
  auto library = std::make_unique<Library>();
  open_library(*library, dir);
  std::vector<int> numbers;
  walk_library(*library, [&](const LibraryEntry& entry) {
    numbers.push_back(entry.number);
    return numbers.size() < stop_after;
  });
  return numbers;
}

// Every whole record is walked, those of number 0 too: the listings pass
// over them, other readers of the walk keep them.
TEST(LibraryWalk, VisitsEveryWholeRecordInFileOrder) {
  fixture::TempDir dir;
  fixture::LibraryFiles files =
      fixture::lay_out_library({{.number = 7}, {.number = 0}, {.number = 3}});
  dir.write("FILER.IDX", files.index + std::string(100, '\x01'));
  EXPECT_EQ(walked_numbers(dir.dir()), (std::vector<int>{7, 0, 3}));
  EXPECT_EQ(walked_numbers(dir.dir(), 2), (std::vector<int>{7, 0}));
  EXPECT_EQ(walked_numbers(dir.dir() + "missing/"), std::vector<int>{});
}

} // namespace
} // namespace zudezuv
