// The JSON export of any data set: each kind's exporter, chosen from the
// table of the formats.
#pragma once

#include "kinds/format_table.h"
#include "output/output.h"

namespace zudezuv::json {

// Writes `set` as JSON Lines in `form` (see each kind's exporter). Returns
// what became of its files and the records written, by kind.
DataSetRun export_data_set(Output& out, const DataSet& set, ListingForm form);

} // namespace zudezuv::json
