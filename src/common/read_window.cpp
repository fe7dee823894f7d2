#include "common/read_window.h"

#include <algorithm>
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
  window.run_start = 0;
  window.run_end = 0;
  window.run = WindowState::Run::one;
  window.run_misses = 0;
  window.ahead_end = 0;
  window.ahead_start = ~std::uint64_t{0};
  window.bytes_read = 0;
  window.reads = 0;
}

namespace {

// A gap of up to this, or an eighth of the run so far, or the request's own
// length, still carries a run on: those bytes would have been read with it
// anyway (the base notes that an index listing skips from, the
// descriptions of the entries that a library listing passes over).
constexpr std::uint64_t least_gap = 4096;

// A run reads ahead from its fifth request that falls outside the window
// on: requests that happen to lie close together a few times over (records
// shuffled among their neighbours) do not, and waste what they read ahead.
constexpr std::uint32_t run_misses_before_ahead = 4;

// The bytes to read for the request [offset, offset + length) that falls
// outside the window: [from, from + wanted), the request with what it
// reads ahead. Carries on the run the request before began, or begins one.
struct Plan {
  std::uint64_t from;
  std::size_t wanted;
};

Plan plan_read(WindowState& window, std::size_t capacity, std::uint64_t offset,
               std::size_t length) {
  using Run = WindowState::Run;
  const std::uint64_t end = offset + length;
  if (window.reads == 0) {
    // The window's first request. A listing that begins at the file's
    // start reads it on in order, as a rule, and one that begins with the
    // file's last bytes reads it back (an index kept newest first over a
    // file that grew at its end): a window's worth at once, the run
    // trusted from there on. Any other begins a run of its own.
    window.run_start = offset;
    window.run_end = end;
    window.run_misses = run_misses_before_ahead;
    if (offset == 0) {
      window.run = Run::on;
      window.ahead_end = capacity;
      return {0, capacity};
    }
    if (end == window.file.facts.size && window.file.facts.opened) {
      window.run = Run::back;
      const std::uint64_t from = end > capacity ? end - capacity : 0;
      window.ahead_start = from;
      return {from, static_cast<std::size_t>(end - from)};
    }
    window.run = Run::one;
    window.run_misses = 0;
    return {offset, length};
  }
  const auto gap_allowed = [&](std::uint64_t span) {
    return std::max({least_gap, std::uint64_t{length}, span / 8});
  };
  const bool reads_on =
      window.run != Run::back && offset >= window.last_start &&
      offset <= window.last_end + gap_allowed(end - std::min(window.run_start, offset));
  const bool reads_back =
      !reads_on && window.run != Run::on && end <= window.last_end &&
      end + gap_allowed(std::max(window.run_end, end) - offset) >= window.last_start;
  if (reads_on) {
    window.run = Run::on;
    window.run_end = std::max(window.run_end, end);
    ++window.run_misses;
  } else if (reads_back) {
    window.run = Run::back;
    window.run_start = std::min(window.run_start, offset);
    ++window.run_misses;
  } else {
    window.run = Run::one;
    window.run_start = offset;
    window.run_end = end;
    window.run_misses = 0;
  }
  // Read ahead only into bytes that no run has read ahead: a run that
  // jumped back among them reads its requests alone.
  const bool fresh = reads_on ? end >= window.ahead_end : offset <= window.ahead_start;
  if (window.run_misses < run_misses_before_ahead || !fresh)
    return {offset, length};
  const std::uint64_t ahead = (window.run_end - window.run_start) / 4;
  const std::size_t wanted =
      ahead >= capacity - length ? capacity : length + static_cast<std::size_t>(ahead);
  if (reads_on) {
    window.ahead_end = offset + wanted;
    return {offset, wanted};
  }
  const std::uint64_t from = end > wanted ? end - wanted : 0;
  window.ahead_start = from;
  return {from, static_cast<std::size_t>(end - from)};
}

} // namespace

std::span<const unsigned char> fill_window(WindowState& window, unsigned char* buffer,
                                           std::size_t capacity, std::uint64_t offset,
                                           std::size_t length) {
  if (length == 0) {
    window.last_start = offset;
    window.last_end = offset;
    return {};
  }
  const auto [from, wanted] = plan_read(window, capacity, offset, length);
  window.last_start = offset;
  window.last_end = offset + length;
  window.start = from;
  window.length = read_at(window.file, from, buffer, wanted);
  window.bytes_read += window.length;
  ++window.reads;
  // read_at stops short only where the file ends (or cannot be read further).
  window.at_end = window.length < wanted;
  const auto skip = static_cast<std::size_t>(offset - from);
  if (window.length <= skip)
    return {};
  const std::size_t held = window.length - skip;
  return {buffer + skip, length < held ? length : held};
}

} // namespace zudezuv
