#include "host/export_verb.h"

#include "common/diagnostics.h"
#include "host/host_options.h"
#include "host/host_setup.h"
#include "host/job_runner.h"
#include "host/manifest.h"
#include "host/output_dir.h"
#include "host/safe_name.h"

#include "json/library_export.h"
#include "json/note_export.h"
#include "json/talk_export.h"
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <memory>
#include <pthread.h>
#include <thread>
#include <unistd.h>

namespace zudezuv::host {
namespace {

// The kinds of the records of an export file and how many of each: the
// first bytes of each line, {"record":"KIND", name them.
struct RecordCounter {
  static constexpr std::string_view head = "{\"record\":\"";
  static constexpr std::size_t kept = 64; // more than a head and any kind

  std::vector<std::pair<std::string, std::uint64_t>>& records;
  std::string line_start;
  bool in_start = true;

  void count() {
    std::string_view start = line_start;
    if (!start.starts_with(head))
      return;
    start.remove_prefix(head.size());
    const std::string_view kind = start.substr(0, start.find('"'));
    for (auto& [name, n] : records) {
      if (name == kind) {
        ++n;
        return;
      }
    }
    records.emplace_back(kind, 1);
  }

  void take(const char* p, const char* end) {
    while (p < end) {
      if (!in_start) {
        const void* line_end = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
        if (line_end == nullptr)
          return;
        p = static_cast<const char*>(line_end) + 1;
        in_start = true;
        continue;
      }
      const std::size_t room = kept - line_start.size();
      const std::size_t n = std::min(room, static_cast<std::size_t>(end - p));
      const void* line_end = std::memchr(p, '\n', n);
      const std::size_t taken =
          line_end != nullptr ? static_cast<std::size_t>(static_cast<const char*>(line_end) - p)
                              : n;
      line_start.append(p, taken);
      if (line_end != nullptr || line_start.size() == kept) {
        count();
        line_start.clear();
        in_start = false;
      }
      p += taken;
    }
  }

  void end() {
    if (in_start && !line_start.empty())
      count();
  }
};

// Reads the written file back from its start: its digest and its records.
bool read_back(int fd, ExportedSet& result) {
  Sha256 digest;
  RecordCounter counter{result.records, {}, true};
  constexpr std::size_t chunk = 256 * 1024;
  auto buffer = std::make_unique_for_overwrite<char[]>(chunk);
  std::uint64_t offset = 0;
  for (;;) {
    const ssize_t got = ::pread(fd, buffer.get(), chunk, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR)
      continue;
    if (got < 0)
      return false;
    if (got == 0)
      break;
    digest.update(buffer.get(), static_cast<std::size_t>(got));
    counter.take(buffer.get(), buffer.get() + got);
    offset += static_cast<std::uint64_t>(got);
  }
  counter.end();
  result.size = offset;
  result.sha256 = digest.hex();
  return true;
}

// Exports `set` into its file in `dir`; false on a write error.
bool export_one(const OutputDir& dir, const DataSet& set, ExportedSet& result) {
  result.folder = kind_name(set.kind);
  result.filename = safe_name(set.name) + ".jsonl";
  const int fd = create_output_file(dir, result.folder, result.filename);
  if (fd < 0) {
    result.error = std::strerror(errno);
    return false;
  }
  auto out = std::make_unique<Output>(); // once per data set, off the stack
  attach_fd(*out, fd, LineEnds::lf);
  switch (set.kind) {
  case DataSetKind::notes:
    json::export_note_file(*out, set.name, set.dir, set.others, 0);
    break;
  case DataSetKind::library:
    json::export_file_library(*out, set.dir, 0);
    break;
  case DataSetKind::talk:
    json::export_talk_room(*out, set.name, set.dir, 0);
    break;
  }
  bool written = finish(*out);
  if (!written)
    result.error = std::strerror(out->error);
  else if (!read_back(fd, result)) {
    result.error = std::strerror(errno);
    written = false;
  }
  ::close(fd);
  if (!written)
    return false;
  for (const FileFacts& file : run_diagnostics().files)
    result.inputs.push_back(file.opened ? digest_file(file.read) : FileDigest{});
  result.written = true;
  return true;
}

// Whether `out` lies inside `root` (or is it): the export must leave the
// host's copy as it found it.
bool inside_root(std::string_view out, std::string_view root) {
  std::error_code error;
  const std::filesystem::path host =
      std::filesystem::weakly_canonical(root.empty() ? "." : std::string(root), error);
  if (error)
    return false;
  const std::filesystem::path target = std::filesystem::weakly_canonical(std::string(out), error);
  if (error)
    return false;
  const auto [host_end, target_end] =
      std::mismatch(host.begin(), host.end(), target.begin(), target.end());
  return host_end == host.end() || (std::next(host_end) == host.end() && host_end->empty());
}

// Ends the run on SIGINT, SIGTERM or SIGHUP with the temporary directory
// removed, so that an interrupted export leaves no trace but OUT as it was.
// The signals are blocked in every thread and taken by one of its own.
std::atomic<bool> committed{false};

void guard_against_interruption(std::string temp_path) {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGHUP);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  std::thread([signals, temp_path = std::move(temp_path)] {
    int taken = 0;
    if (sigwait(&signals, &taken) != 0)
      return;
    if (!committed.load())
      discard_output_dir(temp_path);
    static constexpr char message[] = "zudezuv-host: interrupted; nothing was exported\n";
    if (!committed.load()) [[maybe_unused]]
      auto ignored = ::write(STDERR_FILENO, message, sizeof message - 1);
    ::_exit(128 + taken);
  }).detach();
}

} // namespace

int run_export(const HostOptions& options, Output&) {
  const std::string& root = options.words[0];
  const std::string& out_word = options.words[1];
  if (inside_root(out_word, root)) {
    report(quote_if_needed(out_word) + ": lies inside the host's root " + quote_if_needed(root) +
           ", which the export only reads");
    return exit_usage;
  }
  Host host = open_host(root, options);
  if (host.sets.empty() && host.status != exit_ok)
    return host.status;

  OutputDir dir;
  if (const std::string error = open_output_dir(dir, out_word); !error.empty()) {
    report(quote_if_needed(out_word) + ": " + error);
    return exit_usage;
  }
  guard_against_interruption(dir.temp_path);
  for (const char* folder : {"notes", "library", "talk"}) {
    if (const std::string error = make_output_subdir(dir, folder); !error.empty()) {
      report(quote_if_needed(dir.temp_path) + ": " + error);
      discard_output_dir(dir.temp_path);
      return exit_write_error;
    }
  }

  std::vector<ExportedSet> results(host.sets.size());
  std::uint64_t bytes = 0;
  for (const DataSet& set : host.sets)
    bytes += set.input_bytes;
  Progress progress;
  start_progress(progress, options.progress, host.sets.size(), bytes);
  const RunResult run = run_jobs(
      host.sets, options.jobs > 0 ? options.jobs : default_jobs(),
      [&](const DataSet& set, std::size_t index) { return export_one(dir, set, results[index]); },
      progress);
  end_progress(progress);

  for (const ExportedSet& result : results) {
    if (!result.error.empty()) {
      report(quote_if_needed(out_word + "/" + result.folder + "/" + result.filename) +
             ": write error: " + result.error);
      discard_output_dir(dir.temp_path);
      return exit_write_error;
    }
  }
  if (const std::string error = write_manifest(dir, host, results, run.facts); !error.empty()) {
    report(quote_if_needed(out_word) + ": write error: " + error);
    discard_output_dir(dir.temp_path);
    return exit_write_error;
  }
  if (const std::string error = commit_output_dir(dir); !error.empty()) {
    report(quote_if_needed(out_word) + ": " + error);
    discard_output_dir(dir.temp_path);
    return exit_write_error;
  }
  committed.store(true);
  int status = host.status;
  for (const JobFacts& facts : run.facts) {
    if (facts.file_not_opened)
      status = exit_not_read;
  }
  return status;
}

} // namespace zudezuv::host
