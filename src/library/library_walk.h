// The walk over a file library, apart from what is printed for each entry:
// the listings and any other reader of a library (an exporter, say) walk the
// same records in the same order with the same guards, and differ only in
// what they do with each entry.
#pragma once

#include "common/input.h"
#include "library/library_description.h"
#include "library/library_entry.h"

#include <string_view>

namespace zudezuv {

// Both files of one library directory, open for the length of one walk.
// Large (two 64 KiB buffers): allocate it once per walk, not on the stack.
struct Library {
  Reader index;                  // FILER.IDX, read from its first record to its last
  DescriptionStore descriptions; // FILER.CMP, read where the entries point
};

// Opens FILER.IDX, then FILER.CMP, of `library_dir` (a prefix that ends with
// the directory separator; the names are appended to it as they are). A
// file that cannot be opened reads as empty.
void open_library(Library& library, std::string_view library_dir);

// Calls `visit(entry)` for every whole record of FILER.IDX in file order,
// those of number 0 included (a listing passes over them itself). Stops when
// `visit` returns false. Nothing is allocated per record.
template <typename Visit>
void walk_library(Library& library, Visit&& visit) {
  LibraryEntry entry;
  while (read_library_entry(library.index, entry)) {
    if (!visit(static_cast<const LibraryEntry&>(entry)))
      return;
  }
}

} // namespace zudezuv
