// The file library viewer: /FI (dir form) and /FA (browse form).
#pragma once

#include "output/output.h"

#include <string_view>

namespace zudezuv {

// Lists the library of `library_dir` in FILER.IDX order: as a table when
// `dir_form` is nonzero, as labelled blocks with full descriptions otherwise.
void show_file_library(Output& out, std::string_view library_dir, int dir_form);

} // namespace zudezuv
