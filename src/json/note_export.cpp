#include "json/note_export.h"

#include "notes/note_walk.h"

#include "json/file_status.h"
#include "json/json_values.h"
#include <memory>
#include <string>

namespace zudezuv::json {
namespace {

void write_data_set(Output& out, TextWork& work, const NoteDataSet& notes, bool index_only) {
  Json files;
  set_local_text(files, "alias_list", notes.paths.alias_list, work);
  set_local_text(files, "title_file", notes.paths.title_file, work);
  set_local_text(files, "base_note_table", notes.paths.base_note_table, work);
  set_local_text(files, "note_index", notes.paths.note_index, work);
  set_local_text(files, "note_text_file", notes.paths.note_text_file, work);
  Json file_statuses;
  file_statuses["alias_list"] = file_status(notes.paths.alias_list, work);
  file_statuses["title_file"] = file_status(notes.paths.title_file, work);
  file_statuses["base_note_table"] = file_status(notes.paths.base_note_table, work);
  file_statuses["note_index"] = file_status(notes.paths.note_index, work);
  file_statuses["note_text_file"] = file_status(notes.paths.note_text_file, work);

  Json data_set;
  data_set["record"] = "data_set";
  data_set["kind"] = "notes";
  data_set["index_only"] = index_only;
  set_local_text(data_set, "name", notes.name, work);
  set_local_text(data_set, "bbs_dir", notes.bbs_dir, work);
  set_local_text(data_set, "others_dir", notes.others_dir, work);
  data_set["files"] = std::move(files);
  data_set["file_status"] = std::move(file_statuses);
  set_host_text(data_set, "display_name", notes.display_name, work);
  set_host_text(data_set, "note_file_title", notes.note_file_title, work);
  write_line(out, data_set, work);
}

// Every field of the note's record, in the record's order, after where the
// note stands in the walk.
Json note_object(const NoteRecord& note, const NotePlace& place, TextWork& work) {
  Json object;
  object["record"] = "note";
  object["base_note_entry"] = place.entry;
  object["base_record"] = place.base_record;
  object["record_number"] = place.record_number;
  object["thread_head"] = place.thread_head;
  set_counted(object, "title", note.title, work);
  object["note_time"] = time_value(note.note_time);
  object["note_date"] = date_value(note.note_date);
  object["note_datetime"] = datetime_value(note.note_date, note.note_time);
  set_counted(object, "author_id", note.author_id, work);
  set_counted(object, "author_name", note.author_name, work);
  object["text_offset"] = note.text_offset;
  object["text_length"] = note.text_length;
  set_counted(object, "note_kind", note.note_kind, work);
  object["response_count"] = note.response_count;
  object["next_record"] = note.next_record;
  object["note_number"] = note.note_number;
  object["deleted"] = note.deleted;
  object["closed"] = note.closed;
  object["author_write_only"] = note.author_write_only;
  return object;
}

// The printer of walk_note_file: the data set, then one object per note.
struct JsonNotePrinter {
  Output& out;
  TextWork& work;
  bool index_only;

  bool stopped() const { return failed(out); }

  void data_set(const NoteDataSet& notes) { write_data_set(out, work, notes, index_only); }

  void note(const NoteRecord& note, const NotePlace& place, std::span<const unsigned char> text) {
    Json object = note_object(note, place, work);
    if (!index_only) {
      // Every note's text, a deleted note's too: the listing leaves it out,
      // but the note text file still holds it. Only the bytes the file
      // holds are taken; text_read says how many that was.
      set_host_text(object, "text",
                    std::string_view(reinterpret_cast<const char*>(text.data()), text.size()),
                    work);
      object["text_read"] = text.size();
    }
    write_line(out, object, work);
  }
};

} // namespace

void export_note_file(Output& out, std::string_view name, std::string_view bbs_dir,
                      std::string_view others_dir, int index_only) {
  auto work = std::make_unique<TextWork>(); // once per run, not per note
  open_text_work(*work);
  JsonNotePrinter printer{out, *work, index_only != 0};
  walk_note_file(name, bbs_dir, others_dir,
                 index_only != 0 ? WalkDepth::heads_only : WalkDepth::whole_threads, printer);
}

} // namespace zudezuv::json
