// A window on a data file read by offset: a fixed buffer that holds the
// bytes of the file from `start` on, filled again only when a request falls
// outside it. Requests often come in runs, each reading on from the one
// before (the records of a thread, the texts of notes listed one after the
// other) or back from it (the descriptions of an index kept newest first
// over a file that grows at its end), a few bytes skipped now and then; and
// on a board that grew for years they jump about the file, each thread's
// notes lying among those written at the same time.
//
// So a request that falls outside the window is read alone, as it is,
// unless it carries on a run into bytes that no run has read ahead yet;
// then it is read with as many of the bytes that follow it (or, reading
// back, precede it) as a quarter of the run so far, up to the window's size:
// the next requests of a long run find their bytes already read, a window's
// worth at a time, and a run that ends leaves unused no more than a quarter
// of what it covered. A first request at the file's start is read with a
// whole window after it, and one that ends with the file with a whole
// window before it, each beginning a run: a listing that begins there reads
// the file in order (or newest first), as a rule, and one that does not
// leaves a window unused once. Whatever the order of the requests, the file
// is read about once.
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
  // The run that request belongs to: the bytes from its first request to
  // the last, and whether it reads on or back (neither yet after one
  // request).
  std::uint64_t run_start = 0;
  std::uint64_t run_end = 0;
  enum class Run : std::uint8_t { one, on, back } run = Run::one;
  std::uint32_t run_misses = 0; // its requests after the first that fell outside the window
  // How far the runs have read ahead: up to `ahead_end` reading on, down
  // to `ahead_start` reading back. Bytes short of them are never read
  // ahead again (requests alone read them).
  std::uint64_t ahead_end = 0;
  std::uint64_t ahead_start = ~std::uint64_t{0};
  // What the window has read of the file, for the tests and the benchmark.
  std::uint64_t bytes_read = 0;
  std::uint64_t reads = 0;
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
