#include "json/talk_export.h"

#include "talk/talk_walk.h"

#include "json/file_status.h"
#include "json/json_values.h"
#include <cstdint>
#include <memory>
#include <string>

namespace zudezuv::json {
namespace {

using talk::TalkDataSet;
using talk::TalkLineRecord;
using talk::TalkUserRecord;

// The printer of walk_talk_room: the data set, then one object per user and
// one per line.
struct JsonTalkPrinter {
  // These two hooks go with partial_record and read_error below, so a damaged or unreadable file
  // shows up as records in the export.
  static constexpr talk::TalkHooks hooks{.partial_records = true, .read_errors = true};

  ExportWork& work;

  // Becomes true once the output has failed, so that the walk can end early.
  bool stopped() const { return failed(work.out); }

  void partial_record(std::string_view file, const PartialRecord& partial) {
    write_partial_record(work, file, partial);
  }

  void read_error(const DataFile& file) { write_read_error_record(work, file); }

  void data_set(const TalkDataSet& room) {
    begin_record(work, "data_set");
    write_string(work, "kind", "talk");
    write_local_text(work, "room", room.room);
    write_local_text(work, "talk_dir", room.talk_dir);
    write_data_files(work, room.files);
    // Without the room header both fields are written as null, so the keys are still there and a
    // count of 0 is not mistaken for a missing header.
    if (room.room_header != nullptr) {
      write_counted(work, "room_title", room.room_header->room_title);
      write_int(work, "line_count", room.line_count);
    } else {
      write_null(work, "room_title");
      write_null(work, "line_count");
    }
    // The label as the header's slot holds it; the listing shows its first
    // 7 bytes.
    if (room.user_header != nullptr)
      write_counted(work, "room_label", room.user_header->room_label_in_record);
    else
      write_null(work, "room_label");
    write_versions(work);
    end_record(work);
  }

  void user(const TalkUserRecord& user, const talk::TalkUserPlace& place) {
    RecordWriter record(work, "user");
    record.write_int("record_number", place.record_number);
    record.write_counted("user_id", user.user_id);
    // The name's count byte follows it always, whether or not it exceeds
    // the slot.
    record.write_host_text("user_name", user.user_name.text(),
                           std::string_view(user.user_name.bytes, user.user_name.stored));
    record.write_uint("user_name_count", user.user_name_count);
    record.write_uint("user_flags", user.user_flags);
    record.write_bool("mark_s", user.marks.s);
    record.write_bool("mark_k", user.marks.k);
    record.write_bool("mark_l", user.marks.l);
    record.end();
  }

  // Nothing to close between users and lines, since each record is already complete on its own.
  void users_end(std::int64_t) {}

  void lines_begin() {}

  void line(const TalkLineRecord& line, std::int64_t record_number) {
    RecordWriter record(work, "line");
    record.write_int("record_number", record_number);
    record.write_counted("speaker_id", line.speaker_id);
    record.write_time("line_time", line.line_time);
    record.write_date("line_date", line.line_date);
    // The date goes first here, although the record gives the time before the date.
    record.write_datetime("line_datetime", line.line_date, line.line_time);
    record.write_counted("line_text", line.line_text);
    record.end();
  }
};

} // namespace

DataSetRun export_talk_room(Output& out, const DataSet& set, talk::TalkForm) {
  auto work = std::make_unique<ExportWork>(out);
  JsonTalkPrinter printer{*work};
  DataSetRun run = talk::walk_talk_room(set, printer);
  run.records = work->records;
  return run;
}

} // namespace zudezuv::json
