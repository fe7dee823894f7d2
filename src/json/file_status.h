// The data files of a data set, for its "files" and "file_status" keys:
// each path as the export asked for it, and what became of it (the path
// actually read, whether it was opened, and its size or the reason it was
// not).
#pragma once

#include "json/json_values.h"
#include <initializer_list>
#include <string_view>

namespace zudezuv::json {

// Writes `key`: {"path", "opened": true, "size"} or {"path", "opened":
// false, "error"} for the file the export asked for as `asked`; null when it
// never tried that file (one the walk did not need).
void write_file_status(ExportWork& work, std::string_view key, std::string_view asked);

// One data file of a data set: its key in both objects, and its path.
struct DataFile {
  std::string_view key;
  std::string_view path;
};

// Writes "files": {key: path, ...} and then "file_status": {key: status,
// ...}, the files in the order given.
void write_data_files(ExportWork& work, std::initializer_list<DataFile> files);

} // namespace zudezuv::json
