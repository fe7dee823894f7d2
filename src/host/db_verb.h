// zudezuv-host db ROOT/ FILE: the whole host as one SQLite database, by the
// database layer's printers of the same walks (src/db), written into a
// temporary file beside FILE and renamed into place when complete.
#pragma once

#include "output/output.h"

namespace zudezuv::host {

struct HostOptions;

int run_db(const HostOptions& options, Output& out);

} // namespace zudezuv::host
