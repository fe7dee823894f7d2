// The data files of a data set, for its "files" and "file_status" keys:
// each path as the walk made it, and what became of it (the path actually
// read, whether it was opened, and its size or the reason it was not), from
// the facts the walk hands over with its data set.
#pragma once

#include "common/input.h"

#include "json/json_values.h"
#include <span>
#include <string_view>

namespace zudezuv::json {

// Writes `key`: {"path", "opened": true, "size"} or {"path", "opened":
// false, "error"} from `facts`; null when the walk never tried that file
// (one it did not need).
void write_file_status(ExportWork& work, std::string_view key, const FileFacts* facts);

// Writes "files": {name: path, ...} and then "file_status": {name: status,
// ...}, the files in the order given.
void write_data_files(ExportWork& work, std::span<const DataFile> files);

} // namespace zudezuv::json
