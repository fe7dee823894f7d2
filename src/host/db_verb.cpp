#include "host/db_verb.h"

#include "common/diagnostics.h"
#include "db/db_rows.h"
#include "db/db_text.h"
#include "db/db_writer.h"
#include "host/host_options.h"
#include "host/host_setup.h"
#include "host/job_runner.h"
#include "host/manifest.h"
#include "host/output_dir.h"
#include "host/sha256.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace zudezuv::host {
namespace {

db::HostRecord host_record(const Host& host) {
  static constexpr std::string_view roles[] = {"bbs", "others", "filer", "talk"};
  static constexpr std::string_view found[] = {"exact", "other_case", "given", "ambiguous",
                                               "missing"};
  db::HostRecord record;
  record.root = host.layout.root;
  for (const HostDir* dir : dirs_of(host.layout)) {
    db::HostRecord::Directory row{std::string(roles[static_cast<int>(dir->role)]),
                                  std::string(found[static_cast<int>(dir->found)]), std::nullopt};
    if (usable(*dir))
      row.path = dir->path;
    record.directories.push_back(std::move(row));
  }
  return record;
}

// The data set's status, as the export's manifest gives it.
std::string status_of(const db::WalkedSet& walked) {
  bool missing = false, read_error = false;
  for (const db::FileRecord& file : walked.files) {
    if (file.facts && !file.facts->opened)
      missing = true;
    if (file.facts && !file.facts->read_error.empty())
      read_error = true;
  }
  return missing                  ? "files_missing"
         : read_error             ? "read_error"
         : walked.partial_records ? "partial_records"
                                  : "complete";
}

// Writes the rows of `set` and ends its data set; false when the database
// cannot be written.
bool write_set(db::SetRows& rows, const DataSet& set) {
  db::WalkedSet walked;
  switch (set.kind) {
  case DataSetKind::notes:
    walked = db::write_note_rows(rows, set.name, set.dir, set.others);
    break;
  case DataSetKind::library:
    walked = db::write_library_rows(rows, set.dir);
    break;
  case DataSetKind::talk:
    walked = db::write_talk_rows(rows, set.name, set.dir);
    break;
  }
  for (db::FileRecord& file : walked.files) {
    if (!file.facts || !file.facts->opened)
      continue;
    const FileDigest digest = digest_file(file.facts->read);
    file.digested = digest.read;
    file.digest_error = digest.error;
    file.size = digest.size;
    file.modified = iso_utc(digest.mtime_seconds, digest.mtime_nanoseconds);
    file.mtime_seconds = digest.mtime_seconds;
    file.mtime_nanoseconds = digest.mtime_nanoseconds;
    file.sha256 = digest.sha256;
  }
  rows.finish({std::string(kind_name(set.kind)), set.name,
               shell_command("zudezuv-json", switch_words(set)), status_of(walked)},
              walked.files);
  return !rows.failed();
}

// The temporary file beside FILE: ".FILE.incomplete-XXXXXX". Empty, and
// said, when FILE cannot be written.
std::string make_temp_file(const std::string& file, bool force) {
  struct stat status;
  if (::lstat(file.c_str(), &status) == 0) {
    if (S_ISDIR(status.st_mode)) {
      report(quote_if_needed(file) + ": is a directory");
      return {};
    }
    if (!force) {
      report(quote_if_needed(file) + ": exists (--force replaces it)");
      return {};
    }
  }
  const std::filesystem::path path(file);
  const std::string name = path.filename().string();
  if (name.empty() || name == "." || name == "..") {
    report(quote_if_needed(file) + ": names no file that can be made");
    return {};
  }
  const std::string parent = path.parent_path().string();
  std::string temp = (parent.empty() ? "" : parent + "/") + "." + name + ".incomplete-XXXXXX";
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) {
    report(quote_if_needed(file) + ": " + std::strerror(errno));
    return {};
  }
  // The mode a file made now would get, not mkstemp's 0600.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  ::close(fd);
  return temp;
}

// Renames the complete database into place: over FILE only with --force.
std::string commit(const std::string& temp, const std::string& file, bool force) {
  const int renamed =
      force ? std::rename(temp.c_str(), file.c_str())
            : ::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, file.c_str(), RENAME_NOREPLACE);
  if (renamed != 0)
    return errno == EEXIST ? "exists (--force replaces it)" : std::strerror(errno);
  return {};
}

} // namespace

int run_db(const HostOptions& options, Output&) {
  const std::string& root = options.words[0];
  const std::string& file = options.words[1];
  if (out_inside_root(file, root, "db"))
    return exit_usage;
  Host host = open_host(root, options);
  if (host.sets.empty() && host.status != exit_ok)
    return host.status;
  const std::string temp = make_temp_file(file, options.force);
  if (temp.empty())
    return exit_usage;
  guard_against_interruption(temp);
  auto give_up = [&](const std::string& error) {
    report(quote_if_needed(file) + ": write error: " + error);
    discard_output_dir(temp);
    return exit_write_error;
  };

  int status = host.status;
  {
    db::DatabaseWriter writer(host.sets.size());
    if (const std::string error = writer.open(temp, host_record(host)); !error.empty())
      return give_up(error);
    db::prepare_text_table();
    Progress progress;
    const RunResult run = run_host_jobs(
        host.sets, options,
        [&](const DataSet& set, std::size_t index) { return write_set(writer.set(index), set); },
        progress);
    end_progress(progress);
    if (const std::string error = writer.finish(); !error.empty())
      return give_up(error);
    for (const JobFacts& facts : run.facts) {
      if (facts.file_not_opened || facts.file_not_read)
        status = exit_not_read;
    }
  }
  if (const std::string error = commit(temp, file, options.force); !error.empty()) {
    report(quote_if_needed(file) + ": " + error);
    discard_output_dir(temp);
    return error.starts_with("exists") ? exit_usage : exit_write_error;
  }
  mark_committed();
  return status;
}

} // namespace zudezuv::host
