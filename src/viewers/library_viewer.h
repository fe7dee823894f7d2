// The file library viewer: /FI (dir form) and /FA (browse form).
#pragma once

#include "library/library_walk.h"
#include "output/output.h"

#include <string_view>

namespace zudezuv {

// Lists the library `set` in FILER.IDX order: as a table in the dir form,
// as labelled blocks with full descriptions in the browse form. Returns
// what became of its files.
DataSetRun show_file_library(Output& out, const DataSet& set, LibraryForm form);

} // namespace zudezuv
