// The JSON export of a note file: /BA and /BI of zudezuv-json.
#pragma once

#include "notes/note_walk.h"
#include "output/output.h"

#include <string_view>

namespace zudezuv::json {

// Writes the board `set` as JSON Lines: the data set, then one object per
// note in the order of the listings. For the index, the head note of each
// base-note entry without its text (the notes of /BI); for the whole
// listing, every note of every thread with its text (those of /BA). Returns
// what became of its files and the records written.
DataSetRun export_note_file(Output& out, const DataSet& set, NoteListing listing);

} // namespace zudezuv::json
