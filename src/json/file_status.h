// What became of each data file of a data set, for its "file_status" key:
// the path actually read, whether it was opened, and its size or the reason
// it was not.
#pragma once

#include "json/json_values.h"
#include <string_view>

namespace zudezuv::json {

// {"path", "opened": true, "size"} or {"path", "opened": false, "error"} for
// the file the export asked for as `asked`; null when it never tried that
// file (one the walk did not need).
Json file_status(std::string_view asked, TextWork& work);

} // namespace zudezuv::json
