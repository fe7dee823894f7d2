#include "common/read_window.h"
#include "fixture/fixture.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace zudezuv {
namespace {

struct Request {
  std::uint64_t offset;
  std::size_t length;
};

// Requests in the orders that boards, libraries and their listings make,
// over a file of `size` bytes.
struct Pattern {
  const char* name;
  std::vector<Request> (*requests)(std::size_t size);
  // The most reads it may take: 0 for one a request (which are far apart).
  bool in_runs;
};

constexpr std::size_t record = 105;

// splitmix64, for shuffles that are the same everywhere.
std::uint64_t mix(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9E3779B97F4A7C15u);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
  return z ^ (z >> 31);
}

template <typename T>
void shuffle(std::vector<T>& items, std::uint64_t seed) {
  for (std::size_t i = items.size(); i > 1; --i)
    std::swap(items[i - 1], items[mix(seed) % i]);
}

std::vector<Request> records_in_order(std::size_t size) {
  std::vector<Request> requests;
  for (std::uint64_t at = 0; at + record <= size; at += record)
    requests.push_back({at, record});
  return requests;
}

// The heads of threads of two notes: every other record.
std::vector<Request> every_other_record(std::size_t size) {
  std::vector<Request> requests;
  for (std::uint64_t at = 0; at + record <= size; at += 2 * record)
    requests.push_back({at, record});
  return requests;
}

// Texts of 100 to 3,000 bytes side by side, taken from the last: an index
// kept newest first over a store that grew at its end; one in 20 passed
// over.
std::vector<Request> texts_newest_first(std::size_t size) {
  std::vector<Request> texts;
  std::uint64_t state = 1;
  for (std::uint64_t at = 0; at < size;) {
    const std::size_t length = 100 + mix(state) % 2900;
    texts.push_back({at, std::min<std::size_t>(length, size - at)});
    at += length;
  }
  std::reverse(texts.begin(), texts.end());
  std::vector<Request> requests;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i % 20 != 7)
      requests.push_back(texts[i]);
  }
  return requests;
}

std::vector<Request> records_shuffled(std::size_t size) {
  std::vector<Request> requests = records_in_order(size);
  shuffle(requests, 2);
  return requests;
}

// Each record read near the ones before it, but the records shuffled within
// groups of 64: runs that keep coming back among bytes read ahead before.
std::vector<Request> records_shuffled_nearby(std::size_t size) {
  std::vector<Request> requests = records_in_order(size);
  std::uint64_t state = 3;
  for (std::size_t group = 0; group < requests.size(); group += 64) {
    const auto first = requests.begin() + static_cast<std::ptrdiff_t>(group);
    const auto last =
        requests.begin() + static_cast<std::ptrdiff_t>(std::min(group + 64, requests.size()));
    for (auto i = last - first; i > 1; --i)
      std::swap(first[i - 1], first[static_cast<std::ptrdiff_t>(mix(state) % i)]);
  }
  return requests;
}

// A board that grew for years: texts of 200 to 4,000 bytes in the order
// they were written, each thread's texts read in turn, the threads begun
// one after the other and each written to over the next few hundred
// texts.
std::vector<Request> threads_that_grew(std::size_t size) {
  std::vector<Request> texts;
  std::uint64_t state = 4;
  for (std::uint64_t at = 0; at < size;) {
    const std::size_t length = 200 + mix(state) % 3800;
    texts.push_back({at, std::min<std::size_t>(length, size - at)});
    at += length;
  }
  std::vector<std::vector<std::size_t>> threads;
  std::vector<std::size_t> open; // threads still written to
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (open.empty() || mix(state) % 4 == 0) {
      open.push_back(threads.size());
      threads.emplace_back();
    }
    const std::size_t pick = mix(state) % open.size();
    threads[open[pick]].push_back(i);
    if (mix(state) % 8 == 0 && open.size() > 1)
      open.erase(open.begin() + static_cast<std::ptrdiff_t>(pick));
  }
  shuffle(threads, 5);
  std::vector<Request> requests;
  for (const auto& thread : threads) {
    for (const std::size_t i : thread)
      requests.push_back(texts[i]);
  }
  return requests;
}

// The whole file in order, then again.
std::vector<Request> twice_in_order(std::size_t size) {
  std::vector<Request> requests = records_in_order(size);
  std::vector<Request> again = requests;
  requests.insert(requests.end(), again.begin(), again.end());
  return requests;
}

const Pattern patterns[] = {
    {"records in order", records_in_order, true},
    {"every other record", every_other_record, true},
    {"texts newest first", texts_newest_first, true},
    {"records shuffled", records_shuffled, false},
    {"records shuffled nearby", records_shuffled_nearby, false},
    {"threads that grew", threads_that_grew, false},
    {"twice in order", twice_in_order, false},
};

std::string file_bytes(std::size_t size) {
  std::string bytes(size, '\0');
  std::uint64_t state = 6;
  for (char& c : bytes)
    c = static_cast<char>(mix(state));
  return bytes;
}

// Whatever the order of the requests, the window gives each the file's own
// bytes, reads the file about once (no more than a quarter over the file's
// size, or over the bytes asked for when they are more) and, for the
// requests that come in runs from the file's start or back from its end, in
// reads of about a window's size from the first (a text that straddles the
// window's edge is read again whole).
template <std::size_t Capacity>
void check_patterns(std::size_t size) {
  fixture::TempDir dir;
  const std::string file = file_bytes(size);
  const std::string path = dir.write("DATA", file);
  for (const Pattern& pattern : patterns) {
    SCOPED_TRACE(pattern.name);
    auto window = std::make_unique<ReadWindow<Capacity>>();
    open_window(*window, path);
    std::uint64_t asked = 0;
    bool all_right = true;
    for (const Request& r : pattern.requests(size)) {
      const std::span<const unsigned char> got = read_window(*window, r.offset, r.length);
      all_right =
          all_right && std::string(got.begin(), got.end()) == file.substr(r.offset, r.length);
      asked += r.length;
    }
    EXPECT_TRUE(all_right);
    EXPECT_LE(window->bytes_read, std::max<std::uint64_t>(size, asked) * 5 / 4);
    if (pattern.in_runs) {
      EXPECT_LE(window->reads, size / Capacity * 9 / 8 + 4);
    }
  }
}

TEST(ReadWindow, ReadsAFileAboutOnceInAnyOrder) {
  check_patterns<16 * 1024>(3'440'640); // a note index of 32,768 records
  check_patterns<128 * 1024>(20'000'000);
}

// A run among bytes that a run has read ahead before reads only what it
// asks for, and past them reads ahead again.
TEST(ReadWindow, ReadsAheadOnlyWhereNoRunHasRead) {
  fixture::TempDir dir;
  const std::string file = file_bytes(1'000'000);
  auto window = std::make_unique<ReadWindow<64 * 1024>>();
  open_window(*window, dir.write("DATA", file));
  const auto read_from = [&](std::uint64_t from, std::uint64_t to) {
    const std::uint64_t reads = window->reads;
    for (std::uint64_t at = from; at < to; at += 1'000)
      read_window(*window, at, 1'000);
    return window->reads - reads;
  };
  EXPECT_LE(read_from(0, 500'000), 500'000u / (64 * 1024) + 20);
  const std::uint64_t bytes = window->bytes_read;
  EXPECT_EQ(read_from(100'000, 400'000), 300u);
  EXPECT_EQ(window->bytes_read - bytes, 300'000u);
  // The first run read ahead to at most a window past 500,000.
  read_from(400'000, 600'000);
  EXPECT_LE(read_from(600'000, 1'000'000), 400'000u / (64 * 1024) + 2);
}

} // namespace
} // namespace zudezuv
