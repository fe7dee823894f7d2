#include "host/job_runner.h"

#include "host/host_options.h"

#include "json/json_values.h"
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <sched.h>
#include <set>
#include <thread>

namespace zudezuv::host {

int default_jobs() {
  cpu_set_t set;
  if (::sched_getaffinity(0, sizeof set, &set) != 0)
    return 1;
  return std::max(1, CPU_COUNT(&set));
}

namespace {

// What the workers and the calling thread share.
struct Shared {
  Shared(std::span<const DataSet> s, const Job& j, Progress& p, RunResult& r)
      : sets(s), job(j), progress(p), result(r), done(s.size(), 0), order(s.size()) {
    // The largest data sets first: begun last, one of them would leave the
    // other threads idle while it ends the run alone. The sort is stable,
    // so that sets of one size go in their own order.
    for (std::size_t i = 0; i < order.size(); ++i)
      order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      return sets[a].input_bytes > sets[b].input_bytes;
    });
  }

  std::span<const DataSet> sets;
  const Job& job;
  Progress& progress;
  RunResult& result;
  std::atomic<std::size_t> next{0};
  std::atomic<bool> stop{false};
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<char> done;         // under mutex: job i has ended (or will never run)
  std::vector<std::size_t> order; // the data sets in the order their jobs begin
};

void work(Shared& shared) {
  for (;;) {
    const std::size_t next = shared.next.fetch_add(1);
    if (next >= shared.sets.size())
      return;
    const std::size_t index = shared.order[next];
    if (!shared.stop.load()) {
      job_started(shared.progress, index);
      begin_run(run_diagnostics().program);
      const bool go_on = shared.job(shared.sets[index], index);
      Diagnostics& diagnostics = run_diagnostics();
      shared.result.facts[index] = {std::move(diagnostics.files), diagnostics.file_not_opened,
                                    diagnostics.file_not_read};
      diagnostics.files.clear();
      job_done(shared.progress, shared.sets[index].input_bytes);
      if (!go_on)
        shared.stop.store(true);
    }
    {
      std::lock_guard lock(shared.mutex);
      shared.done[index] = 1;
    }
    shared.changed.notify_one();
  }
}

// The message a single run gives for each file of `facts` that could not
// be opened or read, once per path in the whole run (the boards share one
// alias list).
void report_files(const JobFacts& facts, std::set<std::string>& reported, Progress& progress) {
  for (const FileFacts& file : facts.files) {
    if ((file.opened && file.read_error.empty()) || !reported.insert(file.read).second)
      continue;
    clear_progress(progress);
    if (!file.opened)
      report(quote_if_needed(file.read) + ": " + file.reason);
    else
      report(quote_if_needed(file.read) + ": read error: " + file.read_error);
  }
}

std::string latest_name(const Shared& shared) {
  const std::size_t latest = shared.progress.latest.load(std::memory_order_relaxed);
  if (latest == 0)
    return {};
  const DataSet& set = shared.sets[latest - 1];
  return std::string(kind_name(set.kind)) + " " + quote_if_needed(set.name);
}

} // namespace

RunResult run_jobs(std::span<const DataSet> sets, int threads, const Job& job, Progress& progress) {
  RunResult result;
  result.facts.resize(sets.size());
  json::prepare_shared_table();
  Shared shared(sets, job, progress, result);
  const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(std::max(threads, 1)),
                                                  std::max<std::size_t>(sets.size(), 1));
  std::vector<std::jthread> workers;
  workers.reserve(count);
  // The workers' diagnostics start as a new thread's: under this program's
  // name, with no messages (those are written here, in order).
  const std::string_view program = run_diagnostics().program;
  for (std::size_t i = 0; i < count; ++i)
    workers.emplace_back([&shared, program] {
      run_diagnostics().program = program;
      work(shared);
    });

  std::size_t reported = 0;
  std::set<std::string> reported_paths;
  while (reported < sets.size()) {
    {
      std::unique_lock lock(shared.mutex);
      shared.changed.wait_for(lock, std::chrono::milliseconds(200),
                              [&] { return shared.done[reported] != 0; });
    }
    for (;;) {
      {
        std::lock_guard lock(shared.mutex);
        if (reported == sets.size() || shared.done[reported] == 0)
          break;
      }
      report_files(result.facts[reported], reported_paths, progress);
      ++reported;
    }
    draw_progress(progress, latest_name(shared));
  }
  workers.clear(); // joins them
  result.stopped = shared.stop.load();
  return result;
}

int jobs_asked(const HostOptions& options) {
  return options.jobs > 0 ? options.jobs : default_jobs();
}

RunResult run_host_jobs(std::span<const DataSet> sets, const HostOptions& options, const Job& job,
                        Progress& progress) {
  std::uint64_t bytes = 0;
  for (const DataSet& set : sets)
    bytes += set.input_bytes;
  start_progress(progress, options.progress, sets.size(), bytes);
  return run_jobs(sets, jobs_asked(options), job, progress);
}

} // namespace zudezuv::host
