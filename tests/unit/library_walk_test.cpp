#include "fixture/fixture.h"
#include "fixture/library_fixture.h"
#include "kinds/format_table.h"
#include "library/library_walk.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zudezuv {
namespace {

// Notes what the walk tells it: each record's number, as -1000 - number for
// those it calls unlisted, after the data set's paths.
template <bool Unlisted>
struct NumberPrinter {
  static constexpr LibraryHooks hooks{.unlisted = Unlisted};

  std::size_t stop_after;
  std::vector<std::string> paths{};
  std::vector<int> numbers{};
  std::vector<std::int64_t> record_numbers{};

  bool stopped() const { return numbers.size() >= stop_after; }
  void data_set(const LibraryDataSet& library) {
    for (const DataFile& file : library.files)
      paths.emplace_back(file.path);
  }
  void entry(const LibraryEntry& entry, const LibraryPlace& place, DescriptionStore&) {
    numbers.push_back(place.listed ? entry.number : -1000 - entry.number);
    record_numbers.push_back(place.record_number);
  }
};

template <bool Unlisted = true>
std::vector<int> walked_numbers(const std::string& dir, std::size_t stop_after = SIZE_MAX) {
  NumberPrinter<Unlisted> printer{stop_after};
  walk_library(make_data_set(DataSetKind::library, {}, dir), Descriptions::unread, printer);
  EXPECT_EQ(printer.paths, (std::vector<std::string>{dir + "FILER.IDX", dir + "FILER.CMP"}));
  // Each record keeps its place in the file, whatever was passed over.
  const std::vector<std::int64_t> places = {0, 1, 2};
  for (std::size_t i = 0; i < printer.record_numbers.size(); ++i)
    EXPECT_EQ(printer.record_numbers[i], places[Unlisted || i == 0 ? i : i + 1]);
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
  EXPECT_EQ(walked_numbers<false>(dir.dir()), (std::vector<int>{7, 3})) << "without unlisted";
  EXPECT_EQ(walked_numbers(dir.dir() + "missing/"), std::vector<int>{});
}

// The walk takes a printer only with exactly the optional hooks it names;
// taking unlisted records is a flag and needs no hook of its own.
struct PlainPrinter {
  bool stopped() const;
  void data_set(const LibraryDataSet&);
  void entry(const LibraryEntry&, const LibraryPlace&, DescriptionStore&);
};
struct TakesUnlisted : PlainPrinter {
  static constexpr LibraryHooks hooks{.unlisted = true};
};
struct HasButDoesNotName : PlainPrinter {
  static constexpr LibraryHooks hooks{};
  void partial_record(std::string_view, const PartialRecord&);
};
struct NamesButLacks : PlainPrinter {
  static constexpr LibraryHooks hooks{.partial_records = true};
};
static_assert(LibraryPrinter<TakesUnlisted>);
static_assert(!LibraryPrinter<HasButDoesNotName>);
static_assert(!LibraryPrinter<NamesButLacks>);
static_assert(!LibraryPrinter<PlainPrinter>, "a printer names its hooks, even none");

} // namespace
} // namespace zudezuv
