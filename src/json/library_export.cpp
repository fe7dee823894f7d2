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
// record stands in FILER.IDX and whether the listings show it; then, from
// `descriptions` when it is given, its description.
//
// A description may be up to 4 GiB, so it is never held whole: it is read
// through the store's window piece by piece, each piece decoded (a
// character split between two pieces is decoded whole) and written as part
// of one JSON string, and read a second time for its bytes when they are
// needed. Only the bytes that FILER.CMP holds are taken; "description_read"
// says how many that was.
void write_entry(ExportWork& work, const LibraryEntry& entry, const LibraryPlace& place,
                 DescriptionStore* descriptions) {
  RecordWriter record(work, "entry");
  record.write_int("record_number", place.record_number);
  record.write_bool("listed", place.listed);
  record.write_int("number", entry.number);
  record.write_host_text("type", std::string_view(&entry.type, 1));
  record.write_counted("filename", entry.filename);
  record.write_date("date", entry.date);
  record.write_counted("author_id", entry.author_id);
  record.write_counted("author_name", entry.author_name);
  record.write_uint("description_offset", entry.description_offset);
  record.write_uint("description_length", entry.description_length);
  record.write_counted("desc", entry.desc);
  record.write_int("access", entry.access);
  record.write_counted("kind", entry.kind);
  record.write_uint("size", entry.file_size);
  record.write_date("stamp_date", entry.stamp_date);
  record.write_time("stamp_time", entry.stamp_time);
  record.write_datetime("stamp_datetime", entry.stamp_date, entry.stamp_time);
  if (descriptions != nullptr) {
    std::uint64_t read = 0;
    record.through_writer([&] {
      read = write_long_host_text(work, "description", [&](auto&& take) {
        read_library_description(*descriptions, entry, take);
      });
    });
    record.write_uint("description_read", read);
  }
  record.end();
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
    write_entry(work, entry, place, dir_form ? nullptr : &descriptions);
  }
};

} // namespace

DataSetRun export_file_library(Output& out, const DataSet& set, LibraryForm form) {
  const bool dir_form = form == LibraryForm::dir;
  auto work = std::make_unique<ExportWork>(out); // once per run, not per entry
  JsonLibraryPrinter printer{*work, dir_form};
  DataSetRun run = walk_library(set, dir_form ? Descriptions::unread : Descriptions::read, printer);
  run.records = work->records;
  return run;
}

} // namespace zudezuv::json
