/*
 * Writes one keyed object per directory into the JSON object the caller has open.
 */
#include "host/layout_json.h"

namespace zudezuv::host {

void write_host_dirs(json::ExportWork& work, const HostLayout& layout) {
  // In the order of DirRole and of DirFound.
  static constexpr std::string_view keys[] = {"bbs", "others", "filer", "talk"};
  // Enum values index both arrays, so a new DirRole or DirFound needs its name here at the same
  // place, or the lookup is wrong.
  static constexpr std::string_view found_names[] = {"exact",     "other_case", "given",
                                                     "ambiguous", "missing",    "outside"};
  for (const HostDir& dir : layout.dirs) {
    json::key(work, keys[static_cast<int>(dir.role)]);
    work.writer.start_object();
    json::write_string(work, "found", found_names[static_cast<int>(dir.found)]);
    if (usable(dir))
      json::write_local_text(work, "path", dir.path);
    else
      json::write_null(work, "path");
    work.writer.end_object();
  }
}

} // namespace zudezuv::host
