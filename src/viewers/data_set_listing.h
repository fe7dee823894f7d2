// The text listing of any data set: each kind's viewer, chosen from the
// table of the formats.
#pragma once

#include "kinds/format_table.h"
#include "output/output.h"

namespace zudezuv {

// Lists `set` in `form` (see each kind's viewer). Returns what became of
// its files.
DataSetRun show_data_set(Output& out, const DataSet& set, ListingForm form);

} // namespace zudezuv
