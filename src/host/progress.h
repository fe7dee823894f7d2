// Progress of a run over many data sets, on standard error: data sets and
// bytes done of the total, the rate, and a data set's kind and name. At a
// terminal the line is redrawn in place, naming the data set begun last;
// elsewhere (when asked for) one line is written for each data set, in
// their order, naming it once it is done. The counts are kept by the worker
// threads and drawn by the thread that started the run.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zudezuv::host {

enum class ProgressMode {
  automatic, // only when standard error is a terminal
  always,    // --progress
  never,     // --quiet
};

struct Progress {
  bool enabled = false;
  bool terminal = false;
  bool line_shown = false; // a redrawn line stands on the terminal
  std::size_t sets = 0;
  std::uint64_t bytes = 0;
  std::atomic<std::size_t> sets_done{0};
  std::atomic<std::uint64_t> bytes_done{0};
  std::atomic<std::size_t> latest{0}; // 1 + the index of the data set begun last; 0 before
  std::chrono::steady_clock::time_point started;
};

void start_progress(Progress& progress, ProgressMode mode, std::size_t sets, std::uint64_t bytes);

// Told by the worker threads.
inline void job_started(Progress& progress, std::size_t index) {
  progress.latest.store(index + 1, std::memory_order_relaxed);
}

inline void job_done(Progress& progress, std::uint64_t bytes) {
  progress.bytes_done.fetch_add(bytes, std::memory_order_relaxed);
  progress.sets_done.fetch_add(1, std::memory_order_release);
}

// At a terminal, draws the progress as it now stands; `latest` names the
// data set begun last. Does nothing when disabled or off a terminal.
void draw_progress(Progress& progress, std::string_view latest);

// Off a terminal, the line for one more data set done, in their order:
// `done` of them now, the last named `name`. Does nothing when disabled or
// at a terminal.
void data_set_done(Progress& progress, std::size_t done, std::string_view name);

// Takes a redrawn line off the terminal, before a message is written.
void clear_progress(Progress& progress);

// The last line: what was done, in how long.
void end_progress(Progress& progress);

} // namespace zudezuv::host
