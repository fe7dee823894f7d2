// Runs one job per data set on several threads at once. Whatever the number
// of threads, each job's results stand in its own place and the messages on
// files that could not be opened are written in data-set order, by the
// thread that called run_jobs, so that what a run prints does not depend on
// the number of threads.
#pragma once

#include "common/diagnostics.h"
#include "host/data_sets.h"
#include "host/progress.h"

#include <cstddef>
#include <functional>
#include <span>
#include <vector>

namespace zudezuv::host {

// The processors this process may run on (at least 1).
int default_jobs();

// What the diagnostics of one job recorded: each data file it tried.
struct JobFacts {
  std::vector<FileFacts> files;
  bool file_not_opened = false;
  bool file_not_read = false; // one could not be read to its end
};

// A job: reads data set `sets[index]` (and writes what it makes of it) in a
// worker thread, whose diagnostics are its own and begin empty. It must
// touch nothing shared but its own results. Returns false to have no
// further job begun (a write error: the run cannot succeed).
using Job = std::function<bool(const DataSet& data_set, std::size_t index)>;

struct RunResult {
  std::vector<JobFacts> facts; // one per data set, in their order
  bool stopped = false;        // a job returned false; others may not have run
};

// Runs `job` for every data set on at most `threads` threads, showing
// `progress`. The export's code table is filled whole first, so that the
// jobs may share it.
RunResult run_jobs(std::span<const DataSet> sets, int threads, const Job& job, Progress& progress);

struct HostOptions;

// The threads -j asks for, else default_jobs().
int jobs_asked(const HostOptions& options);

// What a verb runs: `progress` started as the options ask, over the data
// sets and the sum of their input bytes, then run_jobs with jobs_asked
// threads. The caller ends the progress once all that it counts is done.
RunResult run_host_jobs(std::span<const DataSet> sets, const HostOptions& options, const Job& job,
                        Progress& progress);

} // namespace zudezuv::host
