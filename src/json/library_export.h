// The JSON export of a file library: /FA and /FI of zudezuv-json.
#pragma once

#include "library/library_walk.h"
#include "output/output.h"

#include <string_view>

namespace zudezuv::json {

// Writes the library `set` as JSON Lines: the data set, then one
// object per record of FILER.IDX in file order, those of number 0 included
// (marked "listed": false). In the browse form each entry also carries its
// description from FILER.CMP (the entries of /FA); in the dir form not (/FI).
DataSetRun export_file_library(Output& out, const DataSet& set, LibraryForm form);

} // namespace zudezuv::json
