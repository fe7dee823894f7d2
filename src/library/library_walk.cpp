#include "library/library_walk.h"

#include <string>

namespace zudezuv {

void open_library(Library& library, std::string_view library_dir) {
  std::string path(library_dir); // used whole, however long
  std::size_t prefix = path.size();
  path += "FILER.IDX";
  open_reader(library.index, path);
  path.resize(prefix);
  path += "FILER.CMP";
  open_window(library.descriptions, path);
}

} // namespace zudezuv
