#include "fixture/fixture.h"
#include "library/library_description.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace zudezuv {
namespace {

// The description as read_library_description hands it out, pieces joined.
std::string read_whole(DescriptionStore& store, std::uint32_t offset, std::uint32_t length) {
  LibraryEntry entry{};
  entry.description_offset = offset;
  entry.description_length = length;
  std::string got;
  read_library_description(store, entry, [&](std::span<const unsigned char> piece) {
    EXPECT_FALSE(piece.empty());
    got.append(reinterpret_cast<const char*>(piece.data()), piece.size());
    return true;
  });
  return got;
}

// What the file holds of [offset, offset + length).
std::string held(const std::string& file, std::uint64_t offset, std::uint64_t length) {
  if (offset >= file.size())
    return "";
  return file.substr(offset, length);
}

// The window kept between entries must never show other bytes than the
// file's own at the asked offsets, whatever order the entries ask in.
TEST(DescriptionStore, GivesTheFileBytesAtEveryOffsetInAnyOrder) {
  std::string file(300000, '\0');
  std::uint32_t x = 12345;
  for (char& c : file) {
    x = x * 1103515245u + 12345u;
    c = static_cast<char>(x >> 24);
  }
  fixture::TempDir dir;
  std::string path = dir.write("FILER.CMP", file);

  struct Request {
    std::uint32_t offset, length;
  };
  const std::vector<std::vector<Request>> orders = {
      // side by side, rising
      {{0, 100}, {100, 50}, {150, 0}, {150, 7000}, {7150, 65536}, {72686, 200000}},
      // side by side, falling (an index kept newest first)
      {{299900, 100}, {299000, 900}, {250000, 49000}, {249990, 10}, {100, 70000}, {0, 100}},
      // scattered, overlapping, past the end and straddling it
      {{5000, 10},
       {4990, 20},
       {299990, 100},
       {400000, 5},
       {65535, 2},
       {0, 300000},
       {0xFFFFFFF0u, 0xFFFFu},
       {131000, 1000},
       {0, 1}},
  };
  for (const auto& order : orders) {
    auto store = std::make_unique<DescriptionStore>();
    open_window(*store, path);
    for (const Request& r : order)
      EXPECT_EQ(read_whole(*store, r.offset, r.length), held(file, r.offset, r.length))
          << r.offset << "+" << r.length;
  }
}

TEST(DescriptionStore, AMissingFileGivesNothing) {
  fixture::TempDir dir;
  auto store = std::make_unique<DescriptionStore>();
  open_window(*store, dir.dir() + "FILER.CMP");
  EXPECT_EQ(read_whole(*store, 0, 10), "");
  EXPECT_EQ(read_whole(*store, 0xFFFFFFFFu, 0xFFFFFFFFu), "");
}

TEST(DescriptionStore, StopsWhenTheTakerSaysSo) {
  fixture::TempDir dir;
  std::string path = dir.write("FILER.CMP", std::string(200000, 'x'));
  auto store = std::make_unique<DescriptionStore>();
  open_window(*store, path);
  LibraryEntry entry{};
  entry.description_length = 200000;
  std::size_t pieces = 0;
  read_library_description(*store, entry, [&](std::span<const unsigned char>) {
    ++pieces;
    return false;
  });
  EXPECT_EQ(pieces, 1u);
}

} // namespace
} // namespace zudezuv
