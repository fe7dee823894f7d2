#include "library/library_viewer.h"

namespace zudezuv {

void show_file_library(Output&, std::string_view, int) {}

} // namespace zudezuv
