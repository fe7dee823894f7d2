// The walk over a file library, the one reader of a library: the listings
// and the JSON export are printers that it hands the same records, in the
// same order, with the same guards.
#pragma once

#include "common/input.h"
#include "common/partial_record.h"
#include "common/printer_hooks.h"
#include "common/read_error_hook.h"
#include "dataset/data_set.h"
#include "library/library_description.h"
#include "library/library_entry.h"

#include <concepts>
#include <cstdint>
#include <memory>
#include <span>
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

// The places of a library's files in its DataSet::files, in the order above.
namespace library_file {
enum : std::size_t { index_file, description_store, count };
} // namespace library_file

// The form a library is listed or exported in: labelled blocks with the
// full descriptions (/FA), or the table of entries (/FI).
enum class LibraryForm { browse, dir };

// Whether a walk reads the descriptions: FILER.CMP is opened only then.
enum class Descriptions { unread, read };

struct LibraryDataSet {
  std::string_view library_dir; // as typed
  // FILER.IDX, then FILER.CMP (opened only with Descriptions::read).
  std::span<const DataFile> files;
};

// Where a record stands in FILER.IDX, and whether the listings show it.
struct LibraryPlace {
  std::int64_t record_number; // from 0, in file order
  bool listed;                // its number is not 0
};

// Both files of one library directory, open for the length of one walk.
struct Library {
  Reader index;                  // FILER.IDX, read from its first record to its last
  DescriptionStore descriptions; // FILER.CMP, read where the entries point
};

// The optional hooks of a library printer. A printer names the ones it
// takes,
//   static constexpr LibraryHooks hooks{.unlisted = true};
// and LibraryPrinter accepts it only when it has exactly those.
struct LibraryHooks {
  // The records the listings pass over (number 0) reach entry() too, with
  // place.listed false. A flag, not a hook of its own: such a record is
  // told like any other.
  bool unlisted = false;
  // partial_record(std::string_view file, const PartialRecord&): see
  // common/partial_record.h.
  bool partial_records = false;
  // read_error(const DataFile&): see common/read_error_hook.h.
  bool read_errors = false;
};

// What walk_library tells a printer (see there), and the hooks it says it
// takes.
template <class Printer>
concept TellsLibrary = requires(Printer& printer, const Printer& asked,
                                const LibraryDataSet& library, const LibraryEntry& entry,
                                const LibraryPlace& place, DescriptionStore& store) {
  { asked.stopped() } -> std::same_as<bool>;
  printer.data_set(library);
  printer.entry(entry, place, store);
};

template <class Printer>
concept LibraryPrinter =
    std::same_as<const LibraryHooks, decltype(Printer::hooks)> && TellsLibrary<Printer> &&
    HookNamedExactly<Printer::hooks.partial_records, HasPartialRecordHook<Printer>> &&
    HookNamedExactly<Printer::hooks.read_errors, HasReadErrorHook<Printer>>;

// Walks the library `set` (a data set of kind library), telling `printer`,
// in this order:
//   data_set(LibraryDataSet)     once FILER.IDX, then (Descriptions::read)
//                                FILER.CMP, are open (a file that cannot be
//                                opened, or is not, reads as empty)
//   entry(LibraryEntry, LibraryPlace, DescriptionStore&)
//                                for each whole record of FILER.IDX in file
//                                order that the listings show, and for a
//                                printer that takes unlisted records, for
//                                every one; the entry's description is read
//                                from the store with read_library_description,
//                                if at all
//   partial_record(file, PartialRecord)
//                                for a printer that takes it, last: the bytes
//                                after the last whole record of FILER.IDX
//                                ("index_file"), when there are any
//   read_error(DataFile)
//                                for a printer that takes it, after those:
//                                each file of the data set whose read failed
// printer.stopped() is asked before each record; once it is true the walk
// ends. Nothing is allocated per record. Returns what became of each file.
template <LibraryPrinter Printer>
DataSetRun walk_library(const DataSet& set, Descriptions descriptions, Printer& printer) {
  // Once per walk, off the stack: two 64 KiB buffers.
  auto library = std::make_unique_for_overwrite<Library>();
  open_reader(library->index, set.files[library_file::index_file]);
  const bool with_descriptions = descriptions == Descriptions::read;
  if (with_descriptions)
    open_window(library->descriptions, set.files[library_file::description_store]);
  else
    attach_window(library->descriptions, InputFile());
  const DataFile data_files[] = {
      {"index_file", set.files[library_file::index_file].path, &library->index.file.facts},
      {"description_store", set.files[library_file::description_store].path,
       with_descriptions ? &library->descriptions.file.facts : nullptr},
  };
  printer.data_set(LibraryDataSet{set.dir, data_files});
  LibraryEntry entry;
  for (std::int64_t record_number = 0;
       !printer.stopped() && read_library_entry(library->index, entry); ++record_number) {
    const LibraryPlace place{record_number, entry.number != 0};
    if (Printer::hooks.unlisted || place.listed)
      printer.entry(static_cast<const LibraryEntry&>(entry), place, library->descriptions);
  }
  tell_partial_record<library_entry::size>(printer, "index_file", library->index.file);
  tell_read_errors(printer, data_files);
  DataSetRun run;
  run.file_count = library_file::count;
  take_file_run(run, library_file::index_file, library->index.file, library_entry::size);
  if (with_descriptions)
    take_file_run(run, library_file::description_store, library->descriptions.file, 0);
  return run;
}

} // namespace zudezuv
