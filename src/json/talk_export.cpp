#include "json/talk_export.h"

#include "talk/talk_walk.h"

#include "json/file_status.h"
#include "json/json_values.h"
#include <cstdint>
#include <memory>

namespace zudezuv::json {
namespace {

using talk::TalkDataSet;
using talk::TalkLineRecord;
using talk::TalkUserRecord;

// The printer of walk_talk_room: the data set, then one object per user and
// one per line.
struct JsonTalkPrinter {
  Output& out;
  TextWork& work;
  std::int64_t line_record = 0;

  bool stopped() const { return failed(out); }

  void data_set(const TalkDataSet& room) {
    Json files;
    set_local_text(files, "line_file", room.paths.line_file, work);
    set_local_text(files, "user_file", room.paths.user_file, work);
    Json file_statuses;
    file_statuses["line_file"] = file_status(room.paths.line_file, work);
    file_statuses["user_file"] = file_status(room.paths.user_file, work);

    Json data_set;
    data_set["record"] = "data_set";
    data_set["kind"] = "talk";
    set_local_text(data_set, "room", room.room, work);
    set_local_text(data_set, "talk_dir", room.talk_dir, work);
    data_set["files"] = std::move(files);
    data_set["file_status"] = std::move(file_statuses);
    if (room.room_header != nullptr) {
      set_counted(data_set, "room_title", room.room_header->room_title, work);
      data_set["line_count"] = room.line_count;
    } else {
      data_set["room_title"] = nullptr;
      data_set["line_count"] = nullptr;
    }
    if (room.user_header != nullptr)
      set_counted(data_set, "room_label", room.user_header->room_label, work);
    else
      data_set["room_label"] = nullptr;
    write_line(out, data_set, work);
  }

  void user(const TalkUserRecord& user, std::int64_t index) {
    Json object;
    object["record"] = "user";
    object["record_number"] = index + 1; // record 0 is the user file's header
    set_counted(object, "user_id", user.user_id, work);
    set_counted(object, "user_name", user.user_name, work);
    object["user_name_count"] = user.user_name_count;
    object["user_flags"] = user.user_flags;
    object["mark_s"] = (user.user_flags & talk::mark_s_mask) != 0;
    object["mark_k"] = (user.user_flags & talk::mark_k_mask) != 0;
    object["mark_l"] = (user.user_flags & talk::mark_l_mask) != 0;
    write_line(out, object, work);
  }

  void users_end(std::int64_t) {}

  void lines_begin() {}

  void line(const TalkLineRecord& line) {
    Json object;
    object["record"] = "line";
    object["record_number"] = ++line_record; // record 0 is the room header
    set_counted(object, "speaker_id", line.speaker_id, work);
    object["line_time"] = time_value(line.line_time);
    object["line_date"] = date_value(line.line_date);
    object["line_datetime"] = datetime_value(line.line_date, line.line_time);
    set_counted(object, "line_text", line.line_text, work);
    write_line(out, object, work);
  }
};

} // namespace

void export_talk_room(Output& out, std::string_view room, std::string_view talk_dir, int) {
  auto work = std::make_unique<TextWork>();
  open_text_work(*work);
  JsonTalkPrinter printer{out, *work};
  talk::walk_talk_room(room, talk_dir, printer);
}

} // namespace zudezuv::json
