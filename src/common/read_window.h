// A window on a data file read by offset: a fixed buffer that holds the
// bytes of the file from `start` on, filled again only when a request falls
// outside it. Requests usually come in order (the records of a thread, the
// texts of notes listed one after the other, the descriptions of a library),
// so a request that lies at or a little after the end of the one before is
// read with a whole buffer's worth of what follows, one a little before the
// start of the one before with a whole buffer's worth of what precedes it
// (an index kept newest first over a file that grows at its end), and the
// next requests find their bytes already read. Any other request is read
// alone: scattered requests cost one read each.
#pragma once

#include "common/input.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace zudezuv {

// Everything of a window but its buffer.
struct WindowState {
  InputFile file;
  std::uint64_t start = 0;      // where in the file the buffer's first byte is
  std::size_t length = 0;       // bytes of the file the buffer holds
  bool at_end = false;          // the file ends (or cannot be read further) after them
  std::uint64_t last_start = 0; // the request before: where it began...
  std::uint64_t last_end = 0;   // ...and ended
};

template <std::size_t Capacity>
struct ReadWindow : WindowState {
  static constexpr std::size_t capacity = Capacity;
  unsigned char buffer[Capacity];
};

// Opens `path` (see open_input) with an empty window.
void open_window(WindowState& window, const std::string& path);
void open_window(WindowState& window, const DataPath& file);

// An empty window on `file`; one not opened reads as a missing file.
void attach_window(WindowState& window, InputFile file);

// The slow path of read_window: fills the buffer for the request.
std::span<const unsigned char> fill_window(WindowState& window, unsigned char* buffer,
                                           std::size_t capacity, std::uint64_t offset,
                                           std::size_t length);

// The `length` bytes (at most Capacity) of the file from `offset` on, or as
// many of them as the file holds: fewer only where the file ends (or a
// missing file, which holds none). Valid until the window is used again.
template <std::size_t Capacity>
inline std::span<const unsigned char> read_window(ReadWindow<Capacity>& window,
                                                  std::uint64_t offset, std::size_t length) {
  const std::uint64_t end = window.start + window.length;
  if (offset >= window.start && offset <= end && (length <= end - offset || window.at_end)) {
    window.last_start = offset;
    window.last_end = offset + length;
    const auto held = static_cast<std::size_t>(end - offset);
    return {window.buffer + (offset - window.start), length < held ? length : held};
  }
  return fill_window(window, window.buffer, Capacity, offset, length);
}

} // namespace zudezuv
