// zudezuv-host export ROOT/ OUT/: every data set of the host written as
// zudezuv-json writes it (/BA, /FA, /TA), one file each, by the same
// exporters, and a manifest of what was read and written.
#pragma once

#include "host/sha256.h"
#include "output/output.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zudezuv::host {

struct HostOptions;

// What the export of one data set wrote and read.
struct ExportedSet {
  std::string folder;   // "notes", "library", "talk"
  std::string filename; // its safe name and ".jsonl"
  bool written = false; // the file was written whole
  std::string error;    // why not, when not
  std::uint64_t size = 0;
  // The number of records of each kind, in the order first met.
  std::vector<std::pair<std::string, std::uint64_t>> records;
  // One for each file of the data set (DataSet::files), taken while it
  // was exported.
  std::vector<FileDigest> digests;
  // One for each file the export tried, in the order tried; empty for
  // those that were not opened.
  std::vector<FileDigest> inputs;
};

int run_export(const HostOptions& options, Output& out);

} // namespace zudezuv::host
