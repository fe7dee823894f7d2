#include "library/library_description.h"

#include <algorithm>

namespace zudezuv {
namespace {

bool window_holds(const DescriptionStore& store, std::uint64_t offset) {
  return offset >= store.window_offset && offset - store.window_offset < store.window_length;
}

// Reads a window that holds the byte at `offset` and as much as fits of the
// `length` bytes from there. Descriptions asked for at rising offsets (the
// store read front to back) get the window from `offset` on; a description
// asked for below the previous one (an index kept newest first over a store
// that grows at its end) gets the window that ends with it, which also holds
// the descriptions that the next entries will ask for.
void fill_window(DescriptionStore& store, std::uint64_t offset, std::uint64_t length) {
  std::uint64_t start = offset;
  if (length < DescriptionStore::capacity && offset < store.last_fill) {
    std::uint64_t end = offset + length;
    start = end > DescriptionStore::capacity ? end - DescriptionStore::capacity : 0;
  }
  store.last_fill = offset;
  store.window_offset = start;
  store.window_length = read_at(store.file, start, store.buffer, DescriptionStore::capacity);
  // read_at stops short only where the file ends (or cannot be read further).
  store.window_at_end = store.window_length < DescriptionStore::capacity;
}

} // namespace

void open_descriptions(DescriptionStore& store, const std::string& path) {
  store.file = open_input(path);
  store.window_offset = 0;
  store.window_length = 0;
  store.window_at_end = store.file.fd < 0;
  store.last_fill = 0;
}

std::span<const unsigned char> description_piece(DescriptionStore& store, std::uint64_t offset,
                                                 std::uint64_t length) {
  if (length == 0)
    return {};
  if (!window_holds(store, offset)) {
    bool beyond_end = store.window_at_end && offset >= store.window_offset + store.window_length;
    if (beyond_end)
      return {};
    fill_window(store, offset, length);
    if (!window_holds(store, offset))
      return {};
  }
  std::size_t start = static_cast<std::size_t>(offset - store.window_offset);
  std::size_t n =
      static_cast<std::size_t>(std::min<std::uint64_t>(length, store.window_length - start));
  return {store.buffer + start, n};
}

} // namespace zudezuv
