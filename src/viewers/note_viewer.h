// The note file viewer: /BA (every note) and /BI (the index of base notes).
#pragma once

#include "notes/note_walk.h"
#include "output/output.h"

#include <string_view>

namespace zudezuv {

// Lists the board `set`, with its display name looked up in its alias
// list: every note in full, or the index of base notes. Returns what became
// of its files.
DataSetRun show_note_file(Output& out, const DataSet& set, NoteListing listing);

} // namespace zudezuv
