#include "json/note_export.h"

#include "notes/note_file_set.h"
#include "notes/note_walk.h"

#include "json/json_values.h"
#include <memory>
#include <string>

namespace zudezuv::json {
namespace {

// Everything the export holds for the length of one run, set aside once.
struct NoteExportWork {
  NoteFileSet files;
  ThreadGuard guard;
  TextWork text_work;
};

std::string joined(std::string_view dir, std::string_view name, std::string_view suffix) {
  std::string path;
  path.reserve(dir.size() + name.size() + suffix.size());
  path.append(dir).append(name).append(suffix);
  return path;
}

void write_data_set(Output& out, TextWork& work, std::string_view name, std::string_view bbs_dir,
                    std::string_view others_dir, bool index_only, std::string_view display_name,
                    std::string_view note_file_title) {
  Json files;
  set_local_text(files, "alias_list", joined(others_dir, "ALIAS.BBS", ""), work);
  set_local_text(files, "title_file", joined(bbs_dir, name, ".MSG"), work);
  set_local_text(files, "base_note_table", joined(bbs_dir, name, ".BAS"), work);
  set_local_text(files, "note_index", joined(bbs_dir, name, ".IDX"), work);
  set_local_text(files, "note_text_file", joined(bbs_dir, name, ".CMP"), work);

  Json data_set;
  data_set["record"] = "data_set";
  data_set["kind"] = "notes";
  data_set["index_only"] = index_only;
  set_local_text(data_set, "name", name, work);
  set_local_text(data_set, "bbs_dir", bbs_dir, work);
  set_local_text(data_set, "others_dir", others_dir, work);
  data_set["files"] = std::move(files);
  set_host_text(data_set, "display_name", display_name, work);
  set_host_text(data_set, "note_file_title", note_file_title, work);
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

} // namespace

void export_note_file(Output& out, std::string_view name, std::string_view bbs_dir,
                      std::string_view others_dir, int index_only) {
  auto work = std::make_unique_for_overwrite<NoteExportWork>();
  TextWork& text_work = work->text_work;
  open_text_work(text_work);

  const std::string display_name = lookup_display_name(name, others_dir);
  const std::string note_file_title = read_note_file_title(bbs_dir, name);
  open_note_file_set(work->files, bbs_dir, name);
  write_data_set(out, text_work, name, bbs_dir, others_dir, index_only != 0, display_name,
                 note_file_title);

  const WalkDepth depth = index_only != 0 ? WalkDepth::heads_only : WalkDepth::whole_threads;
  walk_notes(work->files, work->guard, depth, [&](const NoteRecord& note, NotePlace place) {
    Json object = note_object(note, place, text_work);
    if (index_only == 0) {
      // Every note's text, a deleted note's too: the listing leaves it out,
      // but the note text file still holds it. Only the bytes the file
      // holds are taken; text_read says how many that was.
      const std::span<const unsigned char> text = read_note_text(work->files.note_texts, note);
      set_host_text(object, "text",
                    std::string_view(reinterpret_cast<const char*>(text.data()), text.size()),
                    text_work);
      object["text_read"] = text.size();
    }
    write_line(out, object, text_work);
    return !failed(out);
  });
}

} // namespace zudezuv::json
