// The data files of a data set, for its "files" and "file_status" keys:
// each path as the walk made it, and what became of it (the path actually
// read, whether it was opened, and its size or the reason it was not, and
// how a read of it failed), from the facts the walk hands over with its
// data set; and the closing record of a file whose read failed later.
#pragma once

#include "common/input.h"

#include "json/json_values.h"
#include <span>
#include <string_view>

namespace zudezuv::json {

// Writes `key`: {"path", "opened": true, "size"} or {"path", "opened":
// false, "error"} from `facts`, with "read_error" and "read_to" after
// them when a read of the file has failed by now; null when the walk never
// tried that file (one it did not need).
void write_file_status(ExportWork& work, std::string_view key, const FileFacts* facts);

// Writes "files": {name: path, ...} and then "file_status": {name: status,
// ...}, the files in the order given, and notes in `work` which of them
// had a read error by then.
void write_data_files(ExportWork& work, std::span<const DataFile> files);

// Writes {"record": "read_error", "file", "path", "offset", "error"} for a
// file whose read failed after its data set was written (nothing for one
// whose status already said so): the walk's read_error hook.
void write_read_error_record(ExportWork& work, const DataFile& file);

} // namespace zudezuv::json
