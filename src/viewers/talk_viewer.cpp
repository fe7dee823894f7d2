#include "viewers/talk_viewer.h"

#include "format/line_format.h"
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

// Prints the room as /TA (WithPrefix) or /TI: two printers, so that each
// walk's loop over the lines holds only the line it prints.
template <bool WithPrefix>
struct TextPrinter {
  static constexpr talk::TalkHooks hooks{};

  Output& out;

  bool stopped() const { return failed(out); }

  // The heading and the users are printed only for a room with both
  // headers.
  void data_set(const TalkDataSet& room) {
    if (room.room_header == nullptr || room.user_header == nullptr)
      return;
    put_line<"Room [%s] : %-6s ; Title \"%s\" (%d lines.)\n">(
        out, room.room, room.user_header->room_label, room.room_header->room_title,
        room.line_count);
    put(out, users_heading);
  }

  void user(const TalkUserRecord& user, const talk::TalkUserPlace& place) {
    // The fill follows the count byte, not the name as printed, so that a
    // name cut short by a NUL still keeps the columns of its count.
    constexpr std::size_t slot = talk::user_record::user_name.slot;
    const std::size_t fill = slot - std::min<std::size_t>(user.user_name_count, slot);
    const ShortText<slot> name_fill{std::string_view(format_detail::spaces, fill)};
    // Each mark shows as its letter when set, a space when not.
    print_line<"%-8s    [%s]%s  %c%c%c">(out, user.user_id, user.user_name, name_fill,
                                         user.marks.s ? 'S' : ' ', user.marks.l ? 'L' : ' ',
                                         user.marks.k ? 'K' : ' ');
    // Two entries to a line: four spaces after the first of a pair, a line
    // end after the second.
    if (place.index % 2 != 0)
      put_line_end(out);
    else
      put(out, "    ");
  }

  void users_end(std::int64_t count) { print_line<"%5d Users.\n">(out, count); }

  void lines_begin() { put_line_end(out); }

  void line(const TalkLineRecord& line, std::int64_t) {
    // Each field of a packed date and time is a bit field: the year is 1980
    // to 2107 and every other field 0 to 63, so each prints in its width.
    const PackedDate& date = line.line_date;
    const PackedTime& time = line.line_time;
    if constexpr (WithPrefix)
      print_line<"%04d/%02d/%02d %02d:%02d:%02d %-8s %s\n">(out, date.year, date.month, date.day,
                                                            time.hours, time.minutes, time.seconds,
                                                            line.speaker_id, line.line_text);
    else
      print_line<"%s\n">(out, line.line_text);
  }
};

} // namespace

DataSetRun show_talk_room(Output& out, const DataSet& set, talk::TalkForm form) {
  if (form == talk::TalkForm::full) {
    TextPrinter<true> printer{out};
    return talk::walk_talk_room(set, printer);
  }
  TextPrinter<false> printer{out};
  return talk::walk_talk_room(set, printer);
}

} // namespace zudezuv
