// zudezuv-host list: one row per data set of a host, as a table aligned by
// display width, or as JSON Lines.
#pragma once

#include "host/host_layout.h"
#include "host/summary.h"
#include "output/output.h"

#include <span>
#include <vector>

namespace zudezuv::host {

// What the table shows of each data set.
struct ListRow {
  const DataSet* data_set;
  const Summary* summary;
  const DataSetRun* run;
};

// The table: a heading line, then one line per row. Host text in UTF-8,
// control characters shown as \xHH; columns padded by display width (two
// for a wide character). `root` is taken off the front of file paths.
void write_list_table(Output& out, std::span<const ListRow> rows, std::string_view root);

// The same rows as JSON Lines: first the host's directories, then one
// object per data set.
void write_list_json(Output& out, const HostLayout& layout, std::span<const ListRow> rows);

} // namespace zudezuv::host

namespace zudezuv::host {

struct HostOptions;

// zudezuv-host list ROOT/: reads every data set in parallel and writes the
// table (or, with --json, the JSON Lines) to `out`. Returns exit_ok, or
// exit_input_incomplete when some file could not be opened or read; write
// errors are left in `out`.
int run_list(const HostOptions& options, Output& out);

} // namespace zudezuv::host
