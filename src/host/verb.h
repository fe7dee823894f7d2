// What every verb of zudezuv-host does around its own work, written once:
// find the host and say what of it cannot be used, check OUT and make its
// temporary directory, run one job per data set, say what became of their
// files, and then put OUT in place whole, or leave nothing of it. Each verb
// gives its work (VerbWork) and gets the statuses of this frame: 3 when a
// data file could not be opened or read, 1 when something could not be
// written or made, 2 for a mistake on the command line, and 128 + N when
// signal N ended the run.
#pragma once

#include "host/host.h"
#include "host/job_runner.h"
#include "host/output_dir.h"
#include "output/output.h"

#include <optional>
#include <string_view>

namespace zudezuv::host {

struct HostOptions;

// A verb's own work within the frame.
class VerbWork {
public:
  virtual ~VerbWork() = default;

  // Before the jobs, once the host is found and OUT (when the verb writes
  // one) is made: false, with the failure said, to end the run.
  virtual bool begin(const Host& host, OutputDir* out) = 0;

  // One data set, in a worker thread (see Job).
  virtual bool run(const DataSet& set, std::size_t index, DataSetRun& run) = 0;

  // After the jobs: what the verb makes of all of them (a manifest, the
  // front page, the table), and the status so far, which it may make worse.
  // Returns the status with which OUT is put in place, or nothing, the
  // failure said, when OUT is not to be (the run then ends with status 1).
  virtual std::optional<int> end(const Host& host, const RunResult& result, OutputDir* out,
                                 int status) = 0;
};

struct Verb {
  std::string_view name;    // "export"
  std::string_view writes;  // what it writes in OUT ("export", "site"); empty: no OUT
  bool out_is_file = false; // OUT is one file (a database), not a directory
  bool replace = false;     // an OUT file that exists is replaced (db --force)
};

// Runs `verb` over ROOT (options.words[0]) and, for a verb that writes, OUT
// (options.words[1]); the verb's own output goes to `out`.
int run_verb(const Verb& verb, VerbWork& work, const HostOptions& options, Output& out);

} // namespace zudezuv::host
