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
  begin_record(work, "note");
  if (standing.place != nullptr) {
    write_int(work, "base_note_entry", standing.place->entry);
    write_int(work, "base_record", standing.place->base_record);
  } else {
    write_null(work, "base_note_entry");
    write_null(work, "base_record");
  }
  write_uint(work, "record_number", standing.record_number);
  write_bool(work, "thread_head", standing.place != nullptr && standing.place->thread_head);
  write_bool(work, "reached", standing.place != nullptr);
  if (standing.place != nullptr && standing.place->listing_number)
    write_int(work, "listing_number", *standing.place->listing_number);
  else
    write_null(work, "listing_number");
  write_counted(work, "title", note.title);
  write_time(work, "note_time", note.note_time);
  write_date(work, "note_date", note.note_date);
  write_datetime(work, "note_datetime", note.note_date, note.note_time);
  write_counted(work, "author_id", note.author_id);
  write_counted(work, "author_name", note.author_name);
  write_uint(work, "text_offset", note.text_offset);
  write_uint(work, "text_length", note.text_length);
  write_uint(work, "text_length_stored", note.text_length_stored);
  write_counted(work, "note_kind", note.note_kind);
  write_int(work, "response_count", note.response_count);
  write_int(work, "next_record", note.next_record);
  write_int(work, "note_number", note.note_number);
  write_bool(work, "deleted", note.deleted);
  write_uint(work, "deleted_byte", note.deleted_byte);
  write_bool(work, "closed", note.closed);
  write_uint(work, "closed_byte", note.closed_byte);
  write_bool(work, "author_write_only", note.author_write_only);
  write_uint(work, "author_write_only_byte", note.author_write_only_byte);
  if (text != nullptr) {
    // Every note's text, a deleted note's too: the listing leaves it out,
    // but the note text file still holds it. Only the bytes the file holds
    // are taken; text_read says how many that was.
    write_host_text(work, "text",
                    std::string_view(reinterpret_cast<const char*>(text->data()), text->size()));
    write_uint(work, "text_read", text->size());
  }
  end_record(work);
}

// The printer of walk_note_file: the data set, the notes of the threads,
// then (for /BA) every record no thread reached.
// An entry of the base-note table, whether or not its head could be read:
// where it stands, the record number as stored, the bytes after it, and
// whether its head was read (and so gave a note).
void write_base_note_entry(ExportWork& work, const BaseNoteEntry& entry,
                           const BaseNoteEntryPlace& place) {
  begin_record(work, "base_note_entry");
  write_int(work, "base_note_entry", place.entry);
  write_int(work, "base_record", entry.base_record);
  write_raw_bytes(work, "other_bytes",
                  std::string_view(reinterpret_cast<const char*>(entry.other_bytes.data()),
                                   entry.other_bytes.size()));
  write_bool(work, "head_read", place.head_read);
  end_record(work);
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

void export_note_file(Output& out, std::string_view name, std::string_view bbs_dir,
                      std::string_view others_dir, NoteListing listing) {
  const bool index_only = listing == NoteListing::index;
  auto work = std::make_unique<ExportWork>(out); // once per run, not per note
  JsonNotePrinter printer{*work, index_only};
  walk_note_file(name, bbs_dir, others_dir,
                 index_only ? WalkDepth::heads_only : WalkDepth::whole_threads, printer);
}

} // namespace zudezuv::json
