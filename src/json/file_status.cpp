#include "json/file_status.h"

namespace zudezuv::json {

void write_file_status(ExportWork& work, std::string_view key, const FileFacts* facts) {
  if (facts == nullptr) {
    write_null(work, key);
    return;
  }
  json::key(work, key);
  work.writer.start_object();
  write_local_text(work, "path", facts->read);
  write_bool(work, "opened", facts->opened);
  if (facts->opened)
    write_uint(work, "size", facts->size);
  else
    write_local_text(work, "error", facts->reason);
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
  for (const DataFile& file : files)
    write_file_status(work, file.name, file.facts);
  work.writer.end_object();
}

} // namespace zudezuv::json
