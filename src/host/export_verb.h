// zudezuv-host export ROOT/ OUT/: every data set of the host written as
// zudezuv-json writes it (/BA, /FA, /TA), one file each, by the same
// exporters, and a manifest of what was read and written.
#pragma once

#include "dataset/data_set.h"
#include "output/output.h"

#include <array>
#include <cstdint>
#include <string>

namespace zudezuv::host {

struct HostOptions;

// What the export of one data set wrote and read.
struct ExportedSet {
  std::string folder;   // "notes", "library", "talk"
  std::string filename; // its safe name and ".jsonl"
  std::uint64_t size = 0;
  std::string error; // why it could not be written whole, when it could not
  // The SHA-256 of each file of the data set (DataSet::files) that was
  // read whole, from the export's own reads; empty for the others.
  std::array<std::string, max_data_files> sha256;
};

struct OutputDir;

// Makes the export's folders (notes, library, talk) in `dir`. Returns an
// error text, or empty.
std::string make_export_folders(const OutputDir& dir);

// Exports data set `set` into its file below `dir`, as zudezuv-json /BA,
// /FA or /TA writes it, taking the digest of each of its files from the
// export's own reads into `result`; what became of its files goes in
// `run`. False on a write error (said in result.error).
bool export_data_set_into(const OutputDir& dir, const DataSet& set, ExportedSet& result,
                          DataSetRun& run);

int run_export(const HostOptions& options, Output& out);

} // namespace zudezuv::host
