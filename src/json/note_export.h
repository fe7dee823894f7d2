// The JSON export of a note file: /BA and /BI of zudezuv-json.
#pragma once

#include "notes/note_walk.h"
#include "output/output.h"

#include <string_view>

namespace zudezuv::json {

// Writes the note file set `name` of `bbs_dir` (with the alias list of
// `others_dir`) as JSON Lines: the data set, then one object per note in the
// order of the listings. For the index, the head note of each base-note
// entry without its text (the notes of /BI); for the whole listing, every
// note of every thread with its text (those of /BA).
void export_note_file(Output& out, std::string_view name, std::string_view bbs_dir,
                      std::string_view others_dir, NoteListing listing);

} // namespace zudezuv::json
