#include "json/file_status.h"

#include "common/diagnostics.h"

namespace zudezuv::json {

Json file_status(std::string_view asked, TextWork& work) {
  const FileFacts* facts = find_file_facts(asked);
  if (facts == nullptr)
    return nullptr;
  Json status;
  set_local_text(status, "path", facts->read, work);
  status["opened"] = facts->opened;
  if (facts->opened)
    status["size"] = facts->size;
  else
    set_local_text(status, "error", facts->reason, work);
  return status;
}

} // namespace zudezuv::json
