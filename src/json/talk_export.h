// The JSON export of a talk room: /TA and /TI of zudezuv-json, which give
// the same export (speaker, date and time are data, not a printed prefix).
#pragma once

#include "output/output.h"
#include "talk/talk_walk.h"

#include <string_view>

namespace zudezuv::json {

// Writes the talk room `set` as JSON Lines: the data set, then
// one object per user and one per spoken line, in the order of the listing.
// The form makes no difference.
DataSetRun export_talk_room(Output& out, const DataSet& set, talk::TalkForm form);

} // namespace zudezuv::json
