#include "library/library_walk.h"

namespace zudezuv {

LibraryPaths library_paths(std::string_view library_dir) {
  std::string dir(library_dir); // used whole, however long
  return {dir + "FILER.IDX", dir + "FILER.CMP"};
}

} // namespace zudezuv
