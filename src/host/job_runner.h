// Runs one job per data set on several threads at once. Whatever the number
// of threads, each job's results stand in its own place, and what became of
// each data set's files is said in data-set order, by the thread that
// called run_jobs, so that what a run prints does not depend on the number
// of threads.
#pragma once

#include "dataset/data_set.h"
#include "host/progress.h"

#include <cstddef>
#include <functional>
#include <span>
#include <vector>

namespace zudezuv::host {

// The processors this process may run on (at least 1).
int default_jobs();

// A job: reads data set `set` (and writes what it makes of it) in a worker
// thread, and hands back what became of its files in `run`. It must touch
// nothing shared but its own results. Returns false to have no further job
// begun (a write error: the run cannot succeed).
using Job = std::function<bool(const DataSet& set, std::size_t index, DataSetRun& run)>;

struct RunResult {
  std::vector<DataSetRun> runs; // one per data set, in their order
  bool stopped = false;         // a job returned false, or the run was interrupted
};

// Runs `job` for every data set on at most `threads` threads, showing
// `progress`. For each data set in turn, once its job is done, each file
// that could not be opened or read is named on standard error (a file
// several data sets share, once). The export's code table is filled whole
// first, so that the jobs may share it.
RunResult run_jobs(std::span<const DataSet> sets, int threads, const Job& job, Progress& progress);

} // namespace zudezuv::host
