// The database's printers of the three walks: each writes the rows of one
// data set (its board, library or room, and every record the walk tells,
// damaged and unreached ones too) into its producer (db/db_writer.h); the
// walk hands back what became of the data set's files, for the caller to
// end the data set with (SetRows::finish).
#pragma once

#include "dataset/data_set.h"
#include "db/db_writer.h"

#include <string_view>

namespace zudezuv::db {

// Writes the rows of `set` (a board as `zudezuv-json /BA` exports it, a
// library as `/FA`, a room as `/TA`: every record the walk tells, damaged
// and unreached ones too) into its producer; returns what became of its
// files.
DataSetRun write_rows(SetRows& rows, const DataSet& set);

} // namespace zudezuv::db
