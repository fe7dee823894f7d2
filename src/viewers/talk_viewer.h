// The talk room viewer: /TA (lines with date, time and speaker) and /TI.
#pragma once

#include "output/output.h"
#include "talk/talk_walk.h"

#include <string_view>

namespace zudezuv {

// Lists talk room `room` of `talk_dir`: its heading, its users and every
// line spoken in it, each line with its date, time and speaker ID in the
// full form, its text alone otherwise.
void show_talk_room(Output& out, std::string_view room, std::string_view talk_dir,
                    talk::TalkForm form);

} // namespace zudezuv
