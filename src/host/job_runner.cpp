#include "host/job_runner.h"

#include "command/program_main.h"
#include "host/interruption.h"
#include "kinds/format_table.h"

#include "json/json_values.h"
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <sched.h>
#include <set>
#include <system_error>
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
    if (!shared.stop.load() && !interrupted()) {
      job_started(shared.progress, index);
      // The worker's own record of messages starts anew with each job: the
      // messages are said by the calling thread, from the run handed back.
      begin_run(run_diagnostics().program);
      bool go_on = false;
      // A failure of the system in a job ends the program as one in the
      // main thread would, its temporary directory removed: an exception
      // must not leave a worker's function.
      try {
        go_on = shared.job(shared.sets[index], index, shared.result.runs[index]);
      } catch (const std::bad_alloc&) {
        fail_program("out of memory");
      } catch (const std::exception& e) {
        fail_program(e.what());
      }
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

void report_file(const FileFacts& file, Progress& progress) {
  clear_progress(progress);
  if (!file.opened)
    report(quote_if_needed(file.read) + ": " + file.reason);
  else
    report(quote_if_needed(file.read) + ": read error: " + file.read_error);
}

// The message a single run gives for each file of `set` that could not be
// opened or read, once for a file that data sets share (the boards' one
// alias list).
void report_files(const DataSet& set, const DataSetRun& run, std::set<int>& reported_shared,
                  Progress& progress) {
  for (std::size_t i = 0; i < run.file_count; ++i) {
    const FileRun& file = run.files[i];
    if (!file.tried || (file.facts.opened && file.facts.read_error.empty()))
      continue;
    const int shared = set.files[i].shared;
    if (shared != 0 && !reported_shared.insert(shared).second)
      continue;
    report_file(file.facts, progress);
  }
  for (const FileFacts& file : run.other_files)
    report_file(file, progress);
}

// "board SAMPLE", as list names its kind.
std::string set_name(const DataSet& set) {
  return std::string(format_of(set.kind).singular) + " " + quote_if_needed(set.name);
}

std::string latest_name(const Shared& shared) {
  const std::size_t latest = shared.progress.latest.load(std::memory_order_relaxed);
  return latest == 0 ? std::string() : set_name(shared.sets[latest - 1]);
}

} // namespace

RunResult run_jobs(std::span<const DataSet> sets, int threads, const Job& job, Progress& progress) {
  RunResult result;
  result.runs.resize(sets.size());
  json::prepare_shared_table();
  Shared shared(sets, job, progress, result);
  const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(std::max(threads, 1)),
                                                  std::max<std::size_t>(sets.size(), 1));
  std::vector<std::jthread> workers;
  workers.reserve(count);
  // The workers' diagnostics start as a new thread's: under this program's
  // name, with no messages (those are written here, in order).
  const std::string_view program = run_diagnostics().program;
  for (std::size_t i = 0; i < count; ++i) {
    // A thread that cannot be made: the work goes on with those there are.
    try {
      workers.emplace_back([&shared, program] {
        Diagnostics diagnostics;
        diagnostics.program = program;
        set_thread_diagnostics(&diagnostics);
        work(shared);
        set_thread_diagnostics(nullptr);
      });
    } catch (const std::system_error&) {
      break;
    }
  }
  if (workers.empty()) {
    // Not one: this thread does the jobs, its messages held back to be said
    // below, in order, as the workers' are.
    Output* messages = std::exchange(run_diagnostics().messages, nullptr);
    work(shared);
    run_diagnostics().messages = messages;
  }

  std::size_t reported = 0;
  std::set<int> reported_shared;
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
      report_files(sets[reported], result.runs[reported], reported_shared, progress);
      ++reported;
      data_set_done(progress, reported, set_name(sets[reported - 1]));
    }
    draw_progress(progress, latest_name(shared));
  }
  workers.clear(); // joins them
  result.stopped = shared.stop.load() || interrupted();
  return result;
}

} // namespace zudezuv::host
