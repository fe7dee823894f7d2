#include "json/file_status.h"

#include "common/diagnostics.h"

namespace zudezuv::json {

void write_file_status(ExportWork& work, std::string_view key, std::string_view asked) {
  const FileFacts* facts = find_file_facts(asked);
  if (facts == nullptr) {
    write_null(work, key);
    return;
  }
  json::key(work, key);
  work.writer.StartObject();
  write_local_text(work, "path", facts->read);
  write_bool(work, "opened", facts->opened);
  if (facts->opened)
    write_uint(work, "size", facts->size);
  else
    write_local_text(work, "error", facts->reason);
  work.writer.EndObject();
}

} // namespace zudezuv::json
