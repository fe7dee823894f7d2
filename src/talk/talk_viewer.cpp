#include "talk/talk_viewer.h"

#include "common/format.h"
#include "talk/talk_walk.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace zudezuv {
namespace {

using talk::TalkDataSet;
using talk::TalkLineRecord;
using talk::TalkUserRecord;

// "-- この部屋にはつぎの人たちがいます --\n" ("the following people are in
// this room") as the Shift-JIS (code page 932) bytes it is printed in.
constexpr std::string_view users_heading =
    // -- この部屋にはつぎの
    "-- \202\261\202\314\225\224\211\256\202\311\202\315\202\302\202\254\202\314"
    // 人たちがいます --
    "\220\154\202\275\202\277\202\252\202\242\202\334\202\267 --\n";

// "%04d/%02d/%02d %02d:%02d:%02d " of a line's date and time. Each field is
// a bit field of the packed words, so the year is 1980 to 2107 and every
// other field 0 to 63: each prints in exactly its width, as a pair of
// digits. Written here straight into the output rather than field by field
// through put_int, as it is printed once for every line of the room.

void write_stamp(Cursor& c, const TalkLineRecord& line) {
  write_pair(c, line.line_date.year / 100);
  write_pair(c, line.line_date.year % 100);
  write_bytes(c, "/");
  write_pair(c, line.line_date.month);
  write_bytes(c, "/");
  write_pair(c, line.line_date.day);
  write_bytes(c, " ");
  write_pair(c, line.line_time.hours);
  write_bytes(c, ":");
  write_pair(c, line.line_time.minutes);
  write_bytes(c, ":");
  write_pair(c, line.line_time.seconds);
  write_bytes(c, " ");
}

// A line of the room, with its prefix or without, written into room
// reserved at once.
constexpr Room line_room =
    format_room("%04d/%02d/%02d %02d:%02d:%02d %-8s %s\n",
                {talk::line_record::speaker_id.slot, talk::line_record::line_text.slot});

// Prints the room as /TA (with_prefix) or /TI.
struct TextPrinter {
  Output& out;
  bool with_prefix;

  bool stopped() const { return failed(out); }

  // The heading and the users are printed only for a room with both
  // headers.
  void data_set(const TalkDataSet& room) {
    if (room.room_header == nullptr || room.user_header == nullptr)
      return;
    // "Room [%s] : %-6s ; Title \"%s\" (%d lines.)\n"
    put(out, "Room [");
    put(out, room.room);
    put(out, "] : ");
    put_field(out, room.user_header->room_label, 6, Pad::left);
    put(out, " ; Title \"");
    put_field(out, room.room_header->room_title);
    put(out, "\" (");
    put_int(out, room.line_count);
    put(out, " lines.)");
    put_line_end(out);
    put(out, users_heading);
  }

  void user(const TalkUserRecord& user, std::int64_t index) {
    // The fill follows the count byte, not the name as printed, so that a
    // name cut short by a NUL still keeps the columns of its count.
    const int fill = static_cast<int>(talk::user_record::user_name.slot) -
                     std::min<int>(user.user_name_count, talk::user_record::user_name.slot);
    // "%-8s    [%s]%s  %c%c%c" with user_id, user_name, name_fill and the
    // S, L, K marks
    put_field(out, user.user_id, 8, Pad::left);
    put(out, "    [");
    put_field(out, user.user_name);
    put(out, ']');
    put_spaces(out, fill + 2);
    put(out, user.marks.s);
    put(out, user.marks.l);
    put(out, user.marks.k);
    // Two entries to a line: four spaces after the first of a pair, a line
    // end after the second.
    if (index % 2 != 0)
      put_line_end(out);
    else
      put(out, "    ");
  }

  void users_end(std::int64_t count) {
    // "%5d Users.\n"
    put_int(out, count, 5);
    put(out, " Users.");
    put_line_end(out);
  }

  void lines_begin() {
    // "\n"
    put_line_end(out);
  }

  void line(const TalkLineRecord& line) {
    Cursor c = begin_write<line_room>(out);
    if (with_prefix) {
      // "%04d/%02d/%02d %02d:%02d:%02d %-8s "
      write_stamp(c, line);
      write_field(c, line.speaker_id, 8, Pad::left);
      write_bytes(c, " ");
    }
    // "%s\n"
    write_field(c, line.line_text);
    write_line_end(c);
    end_write(out, c);
  }
};

} // namespace

void show_talk_room(Output& out, std::string_view room, std::string_view talk_dir, int text_only) {
  TextPrinter printer{out, text_only == 0};
  talk::walk_talk_room(room, talk_dir, printer);
}

} // namespace zudezuv
