// The site's sort on disk and its page names.
#include "site/site_files.h"
#include "site/site_paths.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

namespace zudezuv::site {
namespace {

struct Keyed {
  SortKey key;
  std::uint32_t added; // the order of adding, which equal keys keep
};

bool keyed_less(const Keyed& x, const Keyed& y) {
  return x.key < y.key || (!(y.key < x.key) && x.added < y.added);
}

// Sorted in memory, in runs merged as read, and in more runs than one merge
// takes (a merge of merges): the same order each time.
TEST(SortedSpool, SortsWhateverTheRunsAre) {
  for (const std::size_t count : {0u, 1u, 7u, 1000u, 20000u}) {
    for (const std::size_t memory : {std::size_t(1) << 20, 64 * sizeof(Keyed), 2 * sizeof(Keyed)}) {
      SortedSpool spool(sizeof(Keyed), memory);
      std::vector<Keyed> added;
      std::uint32_t state = 12345;
      for (std::uint32_t i = 0; i < count; ++i) {
        state = state * 1103515245u + 12345u;
        // Keys of few values in both halves, so that many are equal.
        added.push_back({{(state >> 8) % 7, (state >> 16) % 5}, i});
        ASSERT_TRUE(spool.add(&added.back()));
      }
      ASSERT_TRUE(spool.finish());
      std::stable_sort(added.begin(), added.end(), keyed_less);
      std::vector<Keyed> read;
      Keyed k;
      while (spool.next(&k))
        read.push_back(k);
      EXPECT_FALSE(spool.failed());
      ASSERT_EQ(read.size(), added.size()) << count << " records, " << memory << " bytes";
      for (std::size_t i = 0; i < read.size(); ++i)
        ASSERT_TRUE(read[i].key.first == added[i].key.first &&
                    read[i].key.second == added[i].key.second && read[i].added == added[i].added)
            << i;
    }
  }
}

TEST(SitePaths, NamesFromWhatThePagesShow) {
  const struct {
    std::string path, expected;
  } cases[] = {
      {thread_page("notes/B", 0, 1), "notes/B/t/0/0.html"},
      {thread_page("notes/B", 12345, 3), "notes/B/t/12/12345-3.html"},
      {unreached_page("notes/B", 1001), "notes/B/u/1/1001.html"},
      {month_page("notes/B", 1995, 3, 1), "notes/B/m/1995/1995-03.html"},
      {month_page("talk/1", 2001, 12, 2), "talk/1/m/2001/2001-12-2.html"},
      {day_page("talk/1", {2001, 2, 3}, 1), "talk/1/d/2001/02/2001-02-03.html"},
      {day_page("talk/1", {2001, 2, 3}, 4), "talk/1/d/2001/02/2001-02-03-4.html"},
      {entries_page("library/L", 999), "library/L/e/0/999.html"},
      {library_file("library/L", 2500, "A.LZH"), "library/L/files/2/A.LZH"},
      {people_page(1), "people/index.html"},
      {people_page(2), "people/index-2.html"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.path, c.expected);
  // A person's later pages never take another ID's first page's name.
  const std::string first = person_page("A+2", 1), second = person_page("A", 2);
  EXPECT_TRUE(first.ends_with("/A%2B2.html")) << first;
  EXPECT_TRUE(second.ends_with("/A+2.html")) << second;
  EXPECT_TRUE(person_page("", 1).ends_with("/%.html"));
  EXPECT_EQ(site_file_name(".."), "%2E%2E");
  EXPECT_EQ(site_file_name("a b"), "a%20b");
}

} // namespace
} // namespace zudezuv::site
