/*
 * Writes each data set of a host to its own JSON Lines file and hashes the input files during the
 * same read. ExportWork makes the folders, then passes each set to export_data_set_into with a
 * result slot chosen by index, and at the end turns those slots into the manifest. The folders
 * must exist before a set is exported, and the manifest comes last, once no slot holds an error.
 */
#include "host/export_verb.h"

#include "command/exit_status.h"
#include "host/host_options.h"
#include "host/manifest.h"
#include "host/safe_name.h"
#include "host/sha256.h"
#include "host/verb.h"

#include "json/data_set_export.h"
#include <cerrno>
#include <cstring>
#include <memory>
#include <unistd.h>

namespace zudezuv::host {

std::string make_export_folders(const OutputDir& dir) {
  for (const Format& format : all_formats()) {
    if (std::string error = make_output_subdir(dir, std::string(format.name)); !error.empty())
      return error;
  }
  return {};
}

bool export_data_set_into(const OutputDir& dir, const DataSet& found, ExportedSet& result,
                          DataSetRun& run) {
  const Format& format = format_of(found.kind);
  result.folder = format.name;
  result.filename = safe_name(found.name) + ".jsonl";
  const int fd = create_output_file(dir, result.folder, result.filename);
  if (fd < 0) {
    result.error = std::strerror(errno);
    return false;
  }
  // Works on a copy because its files get sink pointers into `digests`, which dies with this call;
  // the caller's set keeps no such pointer.
  DataSet set = found;
  auto digests = std::make_unique<std::array<FileDigest, max_data_files>>();
  for (std::size_t i = 0; i < set.file_count; ++i)
    set.files[i].sink = &(*digests)[i];
  auto out = std::make_unique<Output>(); // once per data set, off the stack
  attach_fd(*out, fd, LineEnds::lf);
  run = json::export_data_set(*out, set, ListingForm::whole);
  bool written = finish(*out);
  int error = out->error;
  result.size = out->written; // counted as written, not read back
  // close can report a write failure that finish did not see. Its errno counts only when nothing
  // failed earlier, so the first error is the one kept.
  if (::close(fd) != 0 && written) {
    written = false;
    error = errno;
  }
  if (!written) {
    result.error = std::strerror(error);
    return false;
  }
  // A digest is kept only for a file that was tried, opened and read without error, as the hash of
  // a partial read would describe no real file.
  for (std::size_t i = 0; i < run.file_count; ++i) {
    const FileFacts& facts = run.files[i].facts;
    if (run.files[i].tried && facts.opened && facts.read_error.empty())
      result.sha256[i] = (*digests)[i].hex();
  }
  return true;
}

namespace {

class ExportWork final : public VerbWork {
public:
  bool begin(const Host& host, OutputDir* dir) override {
    if (const std::string error = make_export_folders(*dir); !error.empty()) {
      report(quote_if_needed(dir->typed) + ": " + error);
      return false;
    }
    prepare_digests();
    // One slot per set, sized before the runs: they write results_[index] and the vector does not
    // grow, so slots stay in place even when sets are read at once.
    results_.resize(host.sets.size());
    dir_ = dir;
    return true;
  }

  bool run(const DataSet& set, std::size_t index, DataSetRun& run) override {
    return export_data_set_into(*dir_, set, results_[index], run);
  }

  std::optional<int> end(const Host& host, const RunResult& result, OutputDir* dir,
                         int status) override {
    // The first failed set ends the verb here, before write_manifest, so no manifest lists a file
    // that was not written whole.
    for (const ExportedSet& exported : results_) {
      if (!exported.error.empty()) {
        report(quote_if_needed(dir->typed + "/" + exported.folder + "/" + exported.filename) +
               ": write error: " + exported.error);
        return std::nullopt;
      }
    }
    if (const std::string error = write_manifest(*dir, host, results_, result.runs);
        !error.empty()) {
      report(quote_if_needed(dir->typed) + ": write error: " + error);
      return std::nullopt;
    }
    return status;
  }

private:
  std::vector<ExportedSet> results_;
  const OutputDir* dir_ = nullptr;
};

} // namespace

int run_export(const HostOptions& options, Output& out) {
  ExportWork work;
  return run_verb({"export", "export"}, work, options, out);
}

} // namespace zudezuv::host
