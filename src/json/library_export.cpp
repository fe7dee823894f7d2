#include "json/library_export.h"

#include "common/format.h"
#include "library/library_walk.h"

#include "json/file_status.h"
#include "json/json_values.h"
#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace zudezuv::json {
namespace {

void write_data_set(Output& out, TextWork& work, const LibraryDataSet& library, bool dir_form) {
  Json files;
  set_local_text(files, "index_file", library.paths.index_file, work);
  set_local_text(files, "description_store", library.paths.description_store, work);
  Json file_statuses;
  file_statuses["index_file"] = file_status(library.paths.index_file, work);
  file_statuses["description_store"] = file_status(library.paths.description_store, work);

  Json data_set;
  data_set["record"] = "data_set";
  data_set["kind"] = "library";
  data_set["dir_form"] = dir_form;
  set_local_text(data_set, "library_dir", library.library_dir, work);
  data_set["files"] = std::move(files);
  data_set["file_status"] = std::move(file_statuses);
  write_line(out, data_set, work);
}

// Every field of the entry's record, in the record's order, after where the
// record stands in FILER.IDX and whether the listings show it.
Json entry_object(const LibraryEntry& entry, std::int64_t record_number, TextWork& work) {
  Json object;
  object["record"] = "entry";
  object["record_number"] = record_number;
  object["listed"] = entry.number != 0;
  object["number"] = entry.number;
  set_host_text(object, "type", std::string_view(&entry.type, 1), work);
  set_counted(object, "filename", entry.filename, work);
  object["date"] = date_value(entry.date);
  set_counted(object, "author_id", entry.author_id, work);
  set_counted(object, "author_name", entry.author_name, work);
  object["description_offset"] = entry.description_offset;
  object["description_length"] = entry.description_length;
  set_counted(object, "desc", entry.desc, work);
  object["access"] = entry.access;
  set_counted(object, "kind", entry.kind, work);
  object["size"] = entry.file_size;
  object["stamp_date"] = date_value(entry.stamp_date);
  object["stamp_time"] = time_value(entry.stamp_time);
  object["stamp_datetime"] = datetime_value(entry.stamp_date, entry.stamp_time);
  return object;
}

// Writes the entry's object with its description. A description may be up
// to 4 GiB, so it is never held whole: it is read through the store's window
// piece by piece, and each piece decoded (a character split between two
// pieces is decoded whole) and written as part of one JSON string. When a
// byte did not decode, the description is read a second time for its exact
// bytes in hex. Only the bytes that FILER.CMP holds are taken;
// "description_read" says how many that was.
void write_entry_with_description(Output& out, TextWork& text_work, std::string& utf8_piece,
                                  DescriptionStore& store, const LibraryEntry& entry,
                                  const Json& object) {
  write_open(out, object, text_work);

  write_string_key(out, "description");
  TextStream stream;
  begin_text(text_work.host, stream);
  std::uint64_t read = 0;
  read_library_description(store, entry, [&](std::span<const unsigned char> piece) {
    utf8_piece.clear();
    decode_piece(text_work.host, stream, piece, utf8_piece);
    write_string_piece(out, utf8_piece, text_work);
    read += piece.size();
    return !failed(out);
  });
  utf8_piece.clear();
  end_text(text_work.host, stream, utf8_piece);
  write_string_piece(out, utf8_piece, text_work);
  write_string_end(out);

  if (!stream.clean && !failed(out)) {
    write_string_key(out, "description_bytes");
    std::uint64_t left = read;
    read_library_description(store, entry, [&](std::span<const unsigned char> piece) {
      piece = piece.first(static_cast<std::size_t>(std::min<std::uint64_t>(piece.size(), left)));
      text_work.hex.clear();
      append_hex(text_work.hex,
                 std::string_view(reinterpret_cast<const char*>(piece.data()), piece.size()));
      put(out, text_work.hex);
      left -= piece.size();
      return left > 0 && !failed(out);
    });
    write_string_end(out);
  }

  put(out, ",\"description_read\":");
  put_uint(out, read);
  write_close(out);
}

// The printer of walk_library: the data set, then one object per record,
// whether the listings show it or not.
struct JsonLibraryPrinter {
  Output& out;
  TextWork& work;
  bool dir_form;
  std::string piece; // the UTF-8 of one piece of a description

  bool stopped() const { return failed(out); }

  void data_set(const LibraryDataSet& library) { write_data_set(out, work, library, dir_form); }

  void entry(const LibraryEntry& entry, std::int64_t record_number,
             DescriptionStore& descriptions) {
    const Json object = entry_object(entry, record_number, work);
    if (dir_form)
      write_line(out, object, work);
    else
      write_entry_with_description(out, work, piece, descriptions, entry, object);
  }

  void unlisted(const LibraryEntry& entry, std::int64_t record_number,
                DescriptionStore& descriptions) {
    this->entry(entry, record_number, descriptions);
  }
};

} // namespace

void export_file_library(Output& out, std::string_view library_dir, int dir_form) {
  auto work = std::make_unique<TextWork>(); // once per run, not per entry
  open_text_work(*work);
  JsonLibraryPrinter printer{out, *work, dir_form != 0, {}};
  walk_library(library_dir, dir_form != 0 ? Descriptions::unread : Descriptions::read, printer);
}

} // namespace zudezuv::json
