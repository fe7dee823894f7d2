/*
 * Streams a data set's paths and file states into the JSON output, and keeps each read failure
 * from being told twice. The status pass stores in `work` the address of the facts whose error it
 * wrote, and the later record writer looks its file up there. So write_data_files must come first
 * for each data set.
 */
#include "json/file_status.h"

#include <algorithm>

namespace zudezuv::json {

void write_file_status(ExportWork& work, std::string_view key, const FileFacts* facts) {
  if (facts == nullptr) {
    write_null(work, key);
    return;
  }
  // Qualified because the parameter `key` hides the function of that name.
  json::key(work, key);
  work.writer.start_object();
  write_local_text(work, "path", facts->read);
  write_bool(work, "opened", facts->opened);
  if (facts->opened)
    write_uint(work, "size", facts->size);
  else
    write_local_text(work, "error", facts->reason);
  if (!facts->read_error.empty()) {
    write_local_text(work, "read_error", facts->read_error);
    write_uint(work, "read_to", facts->read_to);
  }
  work.writer.end_object();
}

void write_data_files(ExportWork& work, std::span<const DataFile> files) {
  key(work, "files");
  work.writer.start_object();
  for (const DataFile& file : files)
    write_local_text(work, file.name, file.path);
  work.writer.end_object();
  key(work, "file_status");
  work.writer.start_object();
  // Emptied for each data set, or pointers left from the one before could suppress a record.
  work.read_errors_in_data_set.fill(nullptr);
  std::size_t failed = 0;
  for (const DataFile& file : files) {
    write_file_status(work, file.name, file.facts);
    if (file.facts != nullptr && !file.facts->read_error.empty() &&
        failed < work.read_errors_in_data_set.size())
      work.read_errors_in_data_set[failed++] = file.facts;
  }
  work.writer.end_object();
}

void write_read_error_record(ExportWork& work, const DataFile& file) {
  const auto& shown = work.read_errors_in_data_set;
  // Facts are matched by address, so both calls must be handed the same FileFacts object, not a
  // copy.
  if (std::find(shown.begin(), shown.end(), file.facts) != shown.end())
    return;
  begin_record(work, "read_error");
  write_string(work, "file", file.name);
  write_local_text(work, "path", file.facts->read);
  write_uint(work, "offset", file.facts->read_to);
  write_local_text(work, "error", file.facts->read_error);
  end_record(work);
}

} // namespace zudezuv::json
