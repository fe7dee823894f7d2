// The JSON export of a file library: /FA and /FI of zudezuv-json.
#pragma once

#include "output/output.h"

#include <string_view>

namespace zudezuv::json {

// Writes the library of `library_dir` as JSON Lines: the data set, then one
// object per record of FILER.IDX in file order, those of number 0 included
// (marked "listed": false). With `dir_form` zero, each entry also carries
// its description from FILER.CMP (the entries of /FA); otherwise not (/FI).
void export_file_library(Output& out, std::string_view library_dir, int dir_form);

} // namespace zudezuv::json
