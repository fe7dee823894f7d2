#include "json/talk_export.h"

#include "talk/talk_walk.h"

#include "json/json_values.h"
#include <cstdint>
#include <memory>
#include <optional>

namespace zudezuv::json {
namespace {

using talk::TalkLineRecord;
using talk::TalkRoom;
using talk::TalkUserHeader;
using talk::TalkUserRecord;

// The printer of walk_talk_room. The data set's object needs both headers,
// so it is written once the walk has told what it found of them: at the
// user file's header, or when the lines begin without one, or after the walk
// when the line file had no header either.
struct JsonTalkPrinter {
  Output& out;
  TextWork& work;
  std::string_view room_word;
  std::string_view talk_dir;
  std::optional<TalkRoom> room_read{};
  bool data_set_written = false;
  std::int64_t line_record = 0;

  bool stopped() const { return failed(out); }

  void write_data_set(const TalkUserHeader* user_header) {
    Json files;
    set_local_text(files, "line_file", talk::room_file_path(talk_dir, room_word, ".IDX"), work);
    set_local_text(files, "user_file", talk::room_file_path(talk_dir, room_word, ".USR"), work);

    Json data_set;
    data_set["record"] = "data_set";
    data_set["kind"] = "talk";
    set_local_text(data_set, "room", room_word, work);
    set_local_text(data_set, "talk_dir", talk_dir, work);
    data_set["files"] = std::move(files);
    if (room_read) {
      set_counted(data_set, "room_title", room_read->header.room_title, work);
      data_set["line_count"] = room_read->line_count;
    } else {
      data_set["room_title"] = nullptr;
      data_set["line_count"] = nullptr;
    }
    if (user_header != nullptr)
      set_counted(data_set, "room_label", user_header->room_label, work);
    else
      data_set["room_label"] = nullptr;
    write_line(out, data_set, work);
    data_set_written = true;
  }

  void room(const TalkRoom& talk_room) { room_read = talk_room; }

  void users_begin(const TalkRoom&, const TalkUserHeader& header) { write_data_set(&header); }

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

  void lines_begin() {
    if (!data_set_written)
      write_data_set(nullptr);
  }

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
  JsonTalkPrinter printer{out, *work, room, talk_dir};
  talk::walk_talk_room(room, talk_dir, printer);
  if (!printer.data_set_written)
    printer.write_data_set(nullptr); // a line file without its header: nothing else to tell
}

} // namespace zudezuv::json
