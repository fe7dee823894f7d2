#include "fixture/fixture.h"
#include "fixture/library_fixture.h"
#include "library/library_walk.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zudezuv {
namespace {

// Notes what the walk tells it: each record's number, negated for those
// it calls unlisted, after the data set's paths.
struct NumberPrinter {
  std::size_t stop_after;
  std::vector<std::string> paths{};
  std::vector<int> numbers{};
  std::vector<std::int64_t> record_numbers{};

  bool stopped() const { return numbers.size() >= stop_after; }
  void data_set(const LibraryDataSet& library) {
    paths = {library.paths.index_file, library.paths.description_store};
  }
  void entry(const LibraryEntry& entry, std::int64_t record_number, DescriptionStore&) {
    numbers.push_back(entry.number);
    record_numbers.push_back(record_number);
  }
  void unlisted(const LibraryEntry& entry, std::int64_t record_number, DescriptionStore&) {
    numbers.push_back(-1000 - entry.number);
    record_numbers.push_back(record_number);
  }
};

std::vector<int> walked_numbers(const std::string& dir, std::size_t stop_after = SIZE_MAX) {
  NumberPrinter printer{stop_after};
  walk_library(dir, Descriptions::unread, printer);
  EXPECT_EQ(printer.paths, (std::vector<std::string>{dir + "FILER.IDX", dir + "FILER.CMP"}));
  for (std::size_t i = 0; i < printer.record_numbers.size(); ++i)
    EXPECT_EQ(printer.record_numbers[i], static_cast<std::int64_t>(i));
  return printer.numbers;
}

// Every whole record is walked in file order, those of number 0 too, which
// are told apart: the listings pass over them, the export keeps them.
TEST(LibraryWalk, VisitsEveryWholeRecordInFileOrder) {
  fixture::TempDir dir;
  fixture::LibraryFiles files =
      fixture::lay_out_library({{.number = 7}, {.number = 0}, {.number = 3}});
  dir.write("FILER.IDX", files.index + std::string(100, '\x01'));
  EXPECT_EQ(walked_numbers(dir.dir()), (std::vector<int>{7, -1000, 3}));
  EXPECT_EQ(walked_numbers(dir.dir(), 2), (std::vector<int>{7, -1000}));
  EXPECT_EQ(walked_numbers(dir.dir() + "missing/"), std::vector<int>{});
}

} // namespace
} // namespace zudezuv
