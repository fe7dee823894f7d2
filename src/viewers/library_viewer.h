// The file library viewer: /FI (dir form) and /FA (browse form).
#pragma once

#include "library/library_walk.h"
#include "output/output.h"

#include <string_view>

namespace zudezuv {

// Lists the library of `library_dir` in FILER.IDX order: as a table in the
// dir form, as labelled blocks with full descriptions in the browse form.
void show_file_library(Output& out, std::string_view library_dir, LibraryForm form);

} // namespace zudezuv
