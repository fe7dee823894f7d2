// The note file viewer: /BA (every note) and /BI (the index of base notes).
#pragma once

#include "notes/note_walk.h"
#include "output/output.h"

#include <string_view>

namespace zudezuv {

// Lists the note file `name` of `bbs_dir`, with its display name looked up
// in the alias list of `others_dir`: every note in full, or the index of
// base notes.
void show_note_file(Output& out, std::string_view name, std::string_view bbs_dir,
                    std::string_view others_dir, NoteListing listing);

} // namespace zudezuv
