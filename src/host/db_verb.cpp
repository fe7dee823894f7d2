/*
 * Writes every data set of a host into one SQLite database through a DatabaseWork that run_db
 * hands to run_verb. begin creates the writer and opens it on the temporary path, so it has to
 * come before run and end, which both use that writer. run fills the rows of one data set, and end
 * finishes the database and drops the writer. Errors of the writer arrive as strings, where an
 * empty one means success.
 */
#include "host/db_verb.h"

#include "command/exit_status.h"
#include "common/diagnostics.h"
#include "db/db_rows.h"
#include "db/db_text.h"
#include "db/db_writer.h"
#include "host/host_options.h"
#include "host/manifest.h"
#include "host/sha256.h"
#include "host/shell_command.h"
#include "host/verb.h"
#include "kinds/format_table.h"

#include <array>
#include <memory>

namespace zudezuv::host {
namespace {

db::HostRecord host_record(const Host& host) {
  // Both tables are indexed by the enumerators' numeric values, so their order must match the
  // enums'; a new enumerator without its word here would read the wrong entry or past the end.
  static constexpr std::string_view roles[] = {"bbs", "others", "filer", "talk"};
  static constexpr std::string_view found[] = {"exact",     "other_case", "given",
                                               "ambiguous", "missing",    "outside"};
  db::HostRecord record;
  record.root = host.layout.root;
  for (const HostDir& dir : host.layout.dirs) {
    db::HostRecord::Directory row{std::string(roles[static_cast<int>(dir.role)]),
                                  std::string(found[static_cast<int>(dir.found)]), std::nullopt};
    // A directory that is not usable still gets its row, with the role and how it was found but a
    // null path.
    if (usable(dir))
      row.path = dir.path;
    record.directories.push_back(std::move(row));
  }
  return record;
}

// The data set's status, as the export's manifest gives it.
std::string_view status_of(const DataSetRun& run) {
  // The first match wins: a run with one file not opened and partial records elsewhere is
  // "files_missing".
  return run.file_not_opened()   ? "files_missing"
         : run.file_not_read()   ? "read_error"
         : run.partial_records() ? "partial_records"
                                 : "complete";
}

// Writes the rows of `found` and ends its data set, with the digest of each
// of its files taken from the walk's own reads; false when the database
// cannot be written.
bool write_set(db::SetRows& rows, const DataSet& found, DataSetRun& run) {
  DataSet set = found;
  // Entry i takes the bytes of file i. The sinks must be set before write_rows walks the files,
  // and the array must outlive that walk, since the copied set points into it.
  auto digests = std::make_unique<std::array<FileDigest, max_data_files>>();
  for (std::size_t i = 0; i < set.file_count; ++i)
    set.files[i].sink = &(*digests)[i];
  run = db::write_rows(rows, set);
  const Format& format = format_of(set.kind);
  std::vector<db::FileRecord> files(set.file_count);
  for (std::size_t i = 0; i < set.file_count; ++i) {
    db::FileRecord& file = files[i];
    file.role = format.files[i];
    file.path = set.files[i].path;
    const FileRun& walked = run.files[i];
    // A file the walk never tried keeps its role and path alone.
    if (!walked.tried)
      continue;
    file.facts = walked.facts;
    const FileFacts& facts = walked.facts;
    // After a failed open or read the digest would cover only part of the file, so size, times and
    // hash stay unset and digest_error says why.
    file.digested = facts.opened && facts.read_error.empty();
    if (!file.digested) {
      file.digest_error = "not read to its end";
      continue;
    }
    file.size = facts.size;
    file.modified = iso_utc(facts.modified_seconds, facts.modified_nanoseconds);
    file.mtime_seconds = facts.modified_seconds;
    file.mtime_nanoseconds = facts.modified_nanoseconds;
    file.sha256 = (*digests)[i].hex();
  }
  rows.finish({std::string(format.name), set.name, shell_command("zudezuv-json", switch_words(set)),
               std::string(status_of(run))},
              files);
  return !rows.failed();
}

class DatabaseWork final : public VerbWork {
public:
  bool begin(const Host& host, OutputDir* file) override {
    writer_ = std::make_unique<db::DatabaseWriter>(host.sets.size());
    if (const std::string error = writer_->open(file->temp_path, host_record(host));
        !error.empty()) {
      report(quote_if_needed(file->typed) + ": write error: " + error);
      return false;
    }
    db::prepare_text_table();
    prepare_digests();
    return true;
  }

  bool run(const DataSet& set, std::size_t index, DataSetRun& run) override {
    return write_set(writer_->set(index), set, run);
  }

  std::optional<int> end(const Host&, const RunResult&, OutputDir* file, int status) override {
    // The writer's own, once every data set's rows are in: indexes, views,
    // the file on disk.
    const std::string error = writer_->finish();
    // The error is a string of its own, so it outlives the writer released here.
    writer_.reset();
    if (!error.empty()) {
      report(quote_if_needed(file->typed) + ": write error: " + error);
      return std::nullopt;
    }
    return status;
  }

private:
  std::unique_ptr<db::DatabaseWriter> writer_;
};

} // namespace

int run_db(const HostOptions& options, Output& out) {
  DatabaseWork work;
  return run_verb({"db", "database", true, options.force}, work, options, out);
}

} // namespace zudezuv::host
