#include "json/library_export.h"

#include "library/library_walk.h"

#include "json/file_status.h"
#include "json/json_values.h"
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace zudezuv::json {
namespace {

void write_data_set(ExportWork& work, const LibraryDataSet& library, bool dir_form) {
  begin_record(work, "data_set");
  write_string(work, "kind", "library");
  write_bool(work, "dir_form", dir_form);
  write_local_text(work, "library_dir", library.library_dir);
  write_data_files(work, library.files);
  write_versions(work);
  end_record(work);
}

// Every field of the entry's record, in the record's order, after where the
// record stands in FILER.IDX and whether the listings show it.
void write_entry_fields(ExportWork& work, const LibraryEntry& entry, const LibraryPlace& place) {
  begin_record(work, "entry");
  write_int(work, "record_number", place.record_number);
  write_bool(work, "listed", place.listed);
  write_int(work, "number", entry.number);
  write_host_text(work, "type", std::string_view(&entry.type, 1));
  write_counted(work, "filename", entry.filename);
  write_date(work, "date", entry.date);
  write_counted(work, "author_id", entry.author_id);
  write_counted(work, "author_name", entry.author_name);
  write_uint(work, "description_offset", entry.description_offset);
  write_uint(work, "description_length", entry.description_length);
  write_counted(work, "desc", entry.desc);
  write_int(work, "access", entry.access);
  write_counted(work, "kind", entry.kind);
  write_uint(work, "size", entry.file_size);
  write_date(work, "stamp_date", entry.stamp_date);
  write_time(work, "stamp_time", entry.stamp_time);
  write_datetime(work, "stamp_datetime", entry.stamp_date, entry.stamp_time);
}

// The entry's description. A description may be up to 4 GiB, so it is never
// held whole: it is read through the store's window piece by piece, each
// piece decoded (a character split between two pieces is decoded whole) and
// written as part of one JSON string, and read a second time for its bytes
// when they are needed. Only the bytes that FILER.CMP holds are taken;
// "description_read" says how many that was.
void write_description(ExportWork& work, DescriptionStore& store, const LibraryEntry& entry) {
  const std::uint64_t read = write_long_host_text(
      work, "description", [&](auto&& take) { read_library_description(store, entry, take); });
  write_uint(work, "description_read", read);
}

// The printer of walk_library: the data set, then one object per record,
// whether the listings show it or not.
struct JsonLibraryPrinter {
  static constexpr LibraryHooks hooks{
      .unlisted = true, .partial_records = true, .read_errors = true};

  ExportWork& work;
  bool dir_form;

  bool stopped() const { return failed(work.out); }

  void partial_record(std::string_view file, const PartialRecord& partial) {
    write_partial_record(work, file, partial);
  }

  void read_error(const DataFile& file) { write_read_error_record(work, file); }

  void data_set(const LibraryDataSet& library) { write_data_set(work, library, dir_form); }

  void entry(const LibraryEntry& entry, const LibraryPlace& place, DescriptionStore& descriptions) {
    write_entry_fields(work, entry, place);
    if (!dir_form)
      write_description(work, descriptions, entry);
    end_record(work);
  }
};

} // namespace

void export_file_library(Output& out, std::string_view library_dir, LibraryForm form) {
  const bool dir_form = form == LibraryForm::dir;
  auto work = std::make_unique<ExportWork>(out); // once per run, not per entry
  JsonLibraryPrinter printer{*work, dir_form};
  walk_library(library_dir, dir_form ? Descriptions::unread : Descriptions::read, printer);
}

} // namespace zudezuv::json
