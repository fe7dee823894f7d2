#include "common/read_window.h"

#include <utility>

namespace zudezuv {

void open_window(WindowState& window, const std::string& path) {
  attach_window(window, open_input(path));
}

void open_window(WindowState& window, const DataPath& file) {
  attach_window(window, open_input(file));
}

void attach_window(WindowState& window, InputFile file) {
  window.file = std::move(file);
  window.start = 0;
  window.length = 0;
  window.at_end = window.file.fd < 0;
  window.last_start = 0;
  window.last_end = 0;
}

std::span<const unsigned char> fill_window(WindowState& window, unsigned char* buffer,
                                           std::size_t capacity, std::uint64_t offset,
                                           std::size_t length) {
  const std::uint64_t previous_start = window.last_start;
  const std::uint64_t previous_end = window.last_end;
  window.last_start = offset;
  window.last_end = offset + length;
  if (length == 0)
    return {};
  std::uint64_t from = offset;
  std::size_t wanted = length;
  const std::uint64_t end = offset + length;
  if (offset >= previous_end && offset - previous_end < capacity) {
    wanted = capacity; // reading on: the window from the request on
  } else if (end <= previous_start && previous_start - end < capacity) {
    wanted = capacity; // reading back: the window that ends with the request
    from = end > capacity ? end - capacity : 0;
  }
  window.start = from;
  window.length = read_at(window.file, from, buffer, wanted);
  // read_at stops short only where the file ends (or cannot be read further).
  window.at_end = window.length < wanted;
  const auto skip = static_cast<std::size_t>(offset - from);
  if (window.length <= skip)
    return {};
  const std::size_t held = window.length - skip;
  return {buffer + skip, length < held ? length : held};
}

} // namespace zudezuv
