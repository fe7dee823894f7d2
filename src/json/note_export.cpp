#include "json/note_export.h"

#include "notes/note_walk.h"

#include "json/file_status.h"
#include "json/json_values.h"
#include <cstdint>
#include <memory>
#include <string>

namespace zudezuv::json {
namespace {

void write_data_set(ExportWork& work, const NoteDataSet& notes, bool index_only) {
  begin_record(work, "data_set");
  write_string(work, "kind", "notes");
  write_bool(work, "index_only", index_only);
  write_local_text(work, "name", notes.name);
  write_local_text(work, "bbs_dir", notes.bbs_dir);
  write_local_text(work, "others_dir", notes.others_dir);
  write_data_files(work, notes.files);
  write_host_text(work, "display_name", notes.display_name, notes.display_name_stored);
  write_host_text(work, "note_file_title", notes.note_file_title, notes.note_file_title_stored);
  write_versions(work);
  end_record(work);
}

// Where a note stands in the export: in a thread (`place`, which also gives
// the number its listing shows it under, when it shows one) or, for a record
// no thread reached, nowhere but at its record number.
struct NoteStanding {
  const NotePlace* place;
  std::uint64_t record_number;
};

// Every field of the note's record, in the record's order, after where the
// note stands; with `text` (of /BA), the note's text after them.
void write_note(ExportWork& work, const NoteRecord& note, const NoteStanding& standing,
                const std::span<const unsigned char>* text) {
  RecordWriter record(work, "note");
  if (standing.place != nullptr) {
    record.write_int("base_note_entry", standing.place->entry);
    record.write_int("base_record", standing.place->base_record);
  } else {
    record.write_null("base_note_entry");
    record.write_null("base_record");
  }
  record.write_uint("record_number", standing.record_number);
  record.write_bool("thread_head", standing.place != nullptr && standing.place->thread_head);
  record.write_bool("reached", standing.place != nullptr);
  if (standing.place != nullptr && standing.place->listing_number)
    record.write_int("listing_number", *standing.place->listing_number);
  else
    record.write_null("listing_number");
  record.write_counted("title", note.title);
  record.write_time("note_time", note.note_time);
  record.write_date("note_date", note.note_date);
  record.write_datetime("note_datetime", note.note_date, note.note_time);
  record.write_counted("author_id", note.author_id);
  record.write_counted("author_name", note.author_name);
  record.write_uint("text_offset", note.text_offset);
  record.write_uint("text_length", note.text_length);
  record.write_uint("text_length_stored", note.text_length_stored);
  record.write_counted("note_kind", note.note_kind);
  record.write_int("response_count", note.response_count);
  record.write_int("next_record", note.next_record);
  record.write_int("note_number", note.note_number);
  record.write_bool("deleted", note.deleted);
  record.write_uint("deleted_byte", note.deleted_byte);
  record.write_bool("closed", note.closed);
  record.write_uint("closed_byte", note.closed_byte);
  record.write_bool("author_write_only", note.author_write_only);
  record.write_uint("author_write_only_byte", note.author_write_only_byte);
  if (text != nullptr) {
    // Every note's text, a deleted note's too: the listing leaves it out,
    // but the note text file still holds it. Only the bytes the file holds
    // are taken; text_read says how many that was.
    record.write_host_text(
        "text", std::string_view(reinterpret_cast<const char*>(text->data()), text->size()));
    record.write_uint("text_read", text->size());
  }
  record.end();
}

// The printer of walk_note_file: the data set, the notes of the threads,
// then (for /BA) every record no thread reached.
// An entry of the base-note table, whether or not its head could be read:
// where it stands, the record number as stored, the bytes after it, and
// whether its head was read (and so gave a note).
void write_base_note_entry(ExportWork& work, const BaseNoteEntry& entry,
                           const BaseNoteEntryPlace& place) {
  RecordWriter record(work, "base_note_entry");
  record.write_int("base_note_entry", place.entry);
  record.write_int("base_record", entry.base_record);
  record.write_raw_bytes("other_bytes",
                         std::string_view(reinterpret_cast<const char*>(entry.other_bytes.data()),
                                          entry.other_bytes.size()));
  record.write_bool("head_read", place.head_read);
  record.end();
}

struct JsonNotePrinter {
  static constexpr NoteHooks hooks{
      .base_note_entries = true, .unreached = true, .partial_records = true, .read_errors = true};

  ExportWork& work;
  bool index_only;

  bool stopped() const { return failed(work.out); }

  void partial_record(std::string_view file, const PartialRecord& partial) {
    write_partial_record(work, file, partial);
  }

  void read_error(const DataFile& file) { write_read_error_record(work, file); }

  void data_set(const NoteDataSet& notes) { write_data_set(work, notes, index_only); }

  void note(const NoteRecord& note, const NotePlace& place, std::span<const unsigned char> text) {
    write_note(work, note, {&place, static_cast<std::uint64_t>(place.record_number)},
               index_only ? nullptr : &text);
  }

  void base_note_entry(const BaseNoteEntry& entry, const BaseNoteEntryPlace& place) {
    write_base_note_entry(work, entry, place);
  }

  void unreached(const NoteRecord& note, std::uint64_t record_number,
                 std::span<const unsigned char> text) {
    write_note(work, note, {nullptr, record_number}, &text);
  }
};

} // namespace

DataSetRun export_note_file(Output& out, const DataSet& set, NoteListing listing) {
  const bool index_only = listing == NoteListing::index;
  auto work = std::make_unique<ExportWork>(out); // once per run, not per note
  JsonNotePrinter printer{*work, index_only};
  DataSetRun run =
      walk_note_file(set, index_only ? WalkDepth::heads_only : WalkDepth::whole_threads, printer);
  run.records = work->records;
  return run;
}

} // namespace zudezuv::json
