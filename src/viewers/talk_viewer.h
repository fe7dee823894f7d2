// The talk room viewer: /TA (lines with date, time and speaker) and /TI.
#pragma once

#include "output/output.h"
#include "talk/talk_walk.h"

#include <string_view>

namespace zudezuv {

// Lists the talk room `set`: its heading, its users and every line spoken
// in it, each line with its date, time and speaker ID in the full form, its
// text alone otherwise. Returns what became of its files.
DataSetRun show_talk_room(Output& out, const DataSet& set, talk::TalkForm form);

} // namespace zudezuv
