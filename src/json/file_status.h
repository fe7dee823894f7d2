// What became of each data file of a data set, for its "file_status" key:
// the path actually read, whether it was opened, and its size or the reason
// it was not.
#pragma once

#include "json/json_values.h"
#include <string_view>

namespace zudezuv::json {

// Writes `key`: {"path", "opened": true, "size"} or {"path", "opened":
// false, "error"} for the file the export asked for as `asked`; null when it
// never tried that file (one the walk did not need).
void write_file_status(ExportWork& work, std::string_view key, std::string_view asked);

} // namespace zudezuv::json
