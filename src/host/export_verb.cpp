#include "host/export_verb.h"

#include "common/diagnostics.h"
#include "host/host_options.h"
#include "host/host_setup.h"
#include "host/job_runner.h"
#include "host/manifest.h"
#include "host/output_dir.h"
#include "host/record_count.h"
#include "host/safe_name.h"

#include "json/library_export.h"
#include "json/note_export.h"
#include "json/talk_export.h"
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace zudezuv::host {
namespace {

// Takes the digests of the files of each data set in threads of their own,
// while the data set is exported (the two read the same files, which the
// second finds in the page cache): digesting costs about a quarter of
// exporting, and so adds to the run's processor time, not to its length.
class DigestQueue {
public:
  explicit DigestQueue(int threads) {
    for (int i = 0; i < threads; ++i)
      workers_.emplace_back([this] { work(); });
  }
  ~DigestQueue() { finish(); }
  DigestQueue(const DigestQueue&) = delete;
  DigestQueue& operator=(const DigestQueue&) = delete;

  // Digests each file of `files` into its place in `into`, which is not
  // to be touched until finish has returned.
  void add(const std::vector<std::string>& files, std::vector<FileDigest>& into) {
    into.resize(files.size());
    {
      std::lock_guard lock(mutex_);
      tasks_.push_back({&files, &into});
    }
    ready_.notify_one();
  }

  // Waits for every digest.
  void finish() {
    {
      std::lock_guard lock(mutex_);
      closed_ = true;
    }
    ready_.notify_all();
    workers_.clear();
  }

private:
  struct Task {
    const std::vector<std::string>* files;
    std::vector<FileDigest>* into;
  };

  void work() {
    for (;;) {
      Task task;
      {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [this] { return closed_ || !tasks_.empty(); });
        if (tasks_.empty())
          return;
        task = std::move(tasks_.front());
        tasks_.pop_front();
      }
      for (std::size_t i = 0; i < task.files->size(); ++i)
        (*task.into)[i] = digest_file((*task.files)[i]);
    }
  }

  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<Task> tasks_;
  bool closed_ = false;
  std::vector<std::jthread> workers_; // last: they end before what they use
};

// Exports `set` into its file in `dir`; false on a write error.
bool export_one(const OutputDir& dir, const DataSet& set, ExportedSet& result,
                DigestQueue& digests) {
  digests.add(set.files, result.digests);
  result.folder = kind_name(set.kind);
  result.filename = safe_name(set.name) + ".jsonl";
  const int fd = create_output_file(dir, result.folder, result.filename);
  if (fd < 0) {
    result.error = std::strerror(errno);
    return false;
  }
  auto out = std::make_unique<Output>(); // once per data set, off the stack
  attach_fd(*out, fd, LineEnds::lf);
  RecordCounter counter{result.records};
  out->tap = {count_records, &counter};
  switch (set.kind) {
  case DataSetKind::notes:
    json::export_note_file(*out, set.name, set.dir, set.others, NoteListing::whole);
    break;
  case DataSetKind::library:
    json::export_file_library(*out, set.dir, LibraryForm::browse);
    break;
  case DataSetKind::talk:
    json::export_talk_room(*out, set.name, set.dir, talk::TalkForm::full);
    break;
  }
  const bool written = finish(*out);
  counter.end();
  if (!written)
    result.error = std::strerror(out->error);
  struct stat status;
  if (written && ::fstat(fd, &status) == 0)
    result.size = static_cast<std::uint64_t>(status.st_size);
  ::close(fd);
  if (!written)
    return false;
  result.written = true;
  return true;
}

} // namespace

int run_export(const HostOptions& options, Output&) {
  const std::string& root = options.words[0];
  if (out_inside_root(options.words[1], root, "export"))
    return exit_usage;
  Host host = open_host(root, options);
  if (host.sets.empty() && host.status != exit_ok)
    return host.status;

  OutputDir dir;
  if (!start_output(dir, options.words[1]))
    return exit_usage;
  for (const char* folder : {"notes", "library", "talk"}) {
    if (const std::string error = make_output_subdir(dir, folder); !error.empty()) {
      abandon_output(dir, dir.temp_path, error);
      return exit_write_error;
    }
  }

  std::vector<ExportedSet> results(host.sets.size());
  Progress progress;
  DigestQueue digests(jobs_asked(options));
  const RunResult run = run_host_jobs(
      host.sets, options,
      [&](const DataSet& set, std::size_t index) {
        return export_one(dir, set, results[index], digests);
      },
      progress);
  digests.finish();
  end_progress(progress);
  // Each file the export opened with its digest: taken beside the export,
  // or now for one that was not there when the data sets were found.
  for (std::size_t i = 0; i < results.size(); ++i) {
    const std::vector<std::string>& found = host.sets[i].files;
    for (const FileFacts& file : run.facts[i].files) {
      const auto at = std::find(found.begin(), found.end(), file.read);
      if (!file.opened)
        results[i].inputs.emplace_back();
      else if (at != found.end())
        results[i].inputs.push_back(
            results[i].digests[static_cast<std::size_t>(at - found.begin())]);
      else
        results[i].inputs.push_back(digest_file(file.read));
    }
  }

  for (const ExportedSet& result : results) {
    if (!result.error.empty()) {
      abandon_output(dir, dir.typed + "/" + result.folder + "/" + result.filename,
                     "write error: " + result.error);
      return exit_write_error;
    }
  }
  if (const std::string error = write_manifest(dir, host, results, run.facts); !error.empty()) {
    abandon_output(dir, dir.typed, "write error: " + error);
    return exit_write_error;
  }
  if (!finish_output(dir))
    return exit_write_error;
  int status = host.status;
  for (const JobFacts& facts : run.facts) {
    if (facts.file_not_opened || facts.file_not_read)
      status = exit_not_read;
  }
  return status;
}

} // namespace zudezuv::host
