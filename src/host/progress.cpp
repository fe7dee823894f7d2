/*
 * Shows how far a run has come by turning shared counters into text on standard error.
 * start_progress must come first, as it fixes the totals, the start time and whether anything is
 * shown. After that draw_progress acts only at a terminal and data_set_done only elsewhere, so a
 * caller may call both. end_progress takes off a line still standing and writes the summary.
 */
#include "host/progress.h"

#include <cstdio>
#include <unistd.h>

namespace zudezuv::host {
namespace {

void write_stderr(std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(STDERR_FILENO, text.data(), text.size());
    if (written <= 0)
      return; // progress is no output: a failure to show it stops nothing
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

// A megabyte here is 1,000,000 bytes: 1,540,000 gives "1.5".
std::string megabytes(std::uint64_t bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", static_cast<double>(bytes) / 1e6);
  return text;
}

// The steady clock keeps the rate and the total time right when the system's clock is set during a
// run.
double seconds_since(const Progress& progress) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - progress.started).count();
}

} // namespace

void start_progress(Progress& progress, ProgressMode mode, std::size_t sets, std::uint64_t bytes) {
  progress.terminal = ::isatty(STDERR_FILENO) != 0;
  progress.enabled =
      mode == ProgressMode::always || (mode == ProgressMode::automatic && progress.terminal);
  progress.sets = sets;
  progress.bytes = bytes;
  progress.started = std::chrono::steady_clock::now();
}

namespace {

// "zudezuv-host: 3/42 data sets, 1.2/5.0 MB, 80.1 MB/s, NAME"
std::string progress_line(const Progress& progress, std::size_t done, std::string_view name) {
  const std::uint64_t bytes = progress.bytes_done.load(std::memory_order_relaxed);
  const double seconds = seconds_since(progress);
  // The rate is the average since the start: 10,000,000 bytes in 4 seconds show as 2.5 MB/s. When
  // no time has passed it is 0, which avoids dividing by zero.
  std::string line =
      "zudezuv-host: " + std::to_string(done) + "/" + std::to_string(progress.sets) +
      " data sets, " + megabytes(bytes) + "/" + megabytes(progress.bytes) + " MB, " +
      megabytes(seconds > 0 ? static_cast<std::uint64_t>(static_cast<double>(bytes) / seconds)
                            : 0) +
      " MB/s";
  if (!name.empty())
    line.append(", ").append(name);
  return line;
}

} // namespace

void draw_progress(Progress& progress, std::string_view latest) {
  if (!progress.enabled || !progress.terminal)
    return;
  // Back to the first column and erase to the end of the line, so that a shorter name leaves no
  // tail of a longer one.
  write_stderr("\r\033[K" + progress_line(progress, progress.sets_done.load(), latest));
  progress.line_shown = true;
}

void data_set_done(Progress& progress, std::size_t done, std::string_view name) {
  if (!progress.enabled || progress.terminal)
    return;
  write_stderr(progress_line(progress, done, name) + "\n");
}

void clear_progress(Progress& progress) {
  // line_shown is set only by draw_progress, so nothing is erased when disabled or off a terminal,
  // and a second call writes nothing.
  if (progress.line_shown)
    write_stderr("\r\033[K");
  progress.line_shown = false;
}

void end_progress(Progress& progress) {
  if (!progress.enabled)
    return;
  clear_progress(progress);
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.1f", seconds_since(progress));
  write_stderr("zudezuv-host: " + std::to_string(progress.sets_done.load()) + " data sets, " +
               megabytes(progress.bytes_done.load()) + " MB in " + seconds + " s\n");
}

} // namespace zudezuv::host
