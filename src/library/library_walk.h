// The walk over a file library, the one reader of a library: the listings
// and the JSON export are printers that it hands the same records, in the
// same order, with the same guards.
#pragma once

#include "common/input.h"
#include "common/partial_record.h"
#include "library/library_description.h"
#include "library/library_entry.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace zudezuv {

// The paths of a library's files: library_dir (which ends with the
// directory separator) used whole, with each name appended as it is.
struct LibraryPaths {
  std::string index_file;        // FILER.IDX
  std::string description_store; // FILER.CMP
};

LibraryPaths library_paths(std::string_view library_dir);

// Whether a walk reads the descriptions: FILER.CMP is opened only then.
enum class Descriptions { unread, read };

struct LibraryDataSet {
  std::string_view library_dir; // as typed
  const LibraryPaths& paths;
};

// Both files of one library directory, open for the length of one walk.
struct Library {
  Reader index;                  // FILER.IDX, read from its first record to its last
  DescriptionStore descriptions; // FILER.CMP, read where the entries point
};

// Walks the library of `library_dir`, telling `printer`, in this order:
//   data_set(LibraryDataSet)     once FILER.IDX, then (Descriptions::read)
//                                FILER.CMP, are open (a file that cannot be
//                                opened, or is not, reads as empty)
//   entry(LibraryEntry, record_number, DescriptionStore&)
//                                for each whole record of FILER.IDX in file
//                                order, record_number counting from 0; the
//                                entry's description is read from the store
//                                with read_library_description, if at all
//   unlisted(...)                the same, in its place, for a record of
//                                number 0, which the listings pass over
//   partial_record(file, PartialRecord)
//                                for a printer that has it, last: the bytes
//                                after the last whole record of FILER.IDX
//                                ("index_file"), when there are any
// printer.stopped() is asked before each record; once it is true the walk
// ends. Nothing is allocated per record.
template <class Printer>
void walk_library(std::string_view library_dir, Descriptions descriptions, Printer& printer) {
  const LibraryPaths paths = library_paths(library_dir);
  // Once per walk, off the stack: two 64 KiB buffers.
  auto library = std::make_unique_for_overwrite<Library>();
  open_reader(library->index, paths.index_file);
  if (descriptions == Descriptions::read)
    open_window(library->descriptions, paths.description_store);
  else
    attach_window(library->descriptions, InputFile());
  printer.data_set(LibraryDataSet{library_dir, paths});
  LibraryEntry entry;
  for (std::int64_t record_number = 0;
       !printer.stopped() && read_library_entry(library->index, entry); ++record_number) {
    if (entry.number != 0)
      printer.entry(static_cast<const LibraryEntry&>(entry), record_number, library->descriptions);
    else
      printer.unlisted(static_cast<const LibraryEntry&>(entry), record_number,
                       library->descriptions);
  }
  tell_partial_record<library_entry::size>(printer, "index_file", library->index.file);
}

} // namespace zudezuv
