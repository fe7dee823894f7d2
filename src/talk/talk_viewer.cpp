#include "talk/talk_viewer.h"

namespace zudezuv {

void show_talk_room(Output&, std::string_view, std::string_view, int) {}

} // namespace zudezuv
