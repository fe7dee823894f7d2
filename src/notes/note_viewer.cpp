#include "notes/note_viewer.h"

namespace zudezuv {

void show_note_file(Output&, std::string_view, std::string_view, std::string_view, int) {}

} // namespace zudezuv
