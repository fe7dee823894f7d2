#include "talk/talk_viewer.h"

#include "common/format.h"
#include "talk/talk_walk.h"

#include <algorithm>
#include <cstdint>

namespace zudezuv {
namespace {

using talk::TalkLineRecord;
using talk::TalkRoom;
using talk::TalkUserHeader;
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
// other field 0 to 63: each prints in exactly its width, and the stamp is
// always 20 bytes. Written here rather than field by field through put_int,
// as it is printed once for every line of the room.
struct Stamp {
  char bytes[20];
  operator std::string_view() const { return {bytes, sizeof bytes}; }
};

inline char* digits(char* p, int value, int width) {
  for (int i = width - 1; i >= 0; --i, value /= 10)
    p[i] = static_cast<char>('0' + value % 10);
  return p + width;
}

inline Stamp stamp(const TalkLineRecord& line) {
  Stamp s;
  char* p = s.bytes;
  p = digits(p, line.line_date.year, 4);
  *p++ = '/';
  p = digits(p, line.line_date.month, 2);
  *p++ = '/';
  p = digits(p, line.line_date.day, 2);
  *p++ = ' ';
  p = digits(p, line.line_time.hours, 2);
  *p++ = ':';
  p = digits(p, line.line_time.minutes, 2);
  *p++ = ':';
  p = digits(p, line.line_time.seconds, 2);
  *p = ' ';
  return s;
}

// Prints the room as /TA (with_prefix) or /TI.
struct TextPrinter {
  Output& out;
  bool with_prefix;

  bool stopped() const { return failed(out); }

  void room(const TalkRoom&) {}

  void users_begin(const TalkRoom& room, const TalkUserHeader& header) {
    // "Room [%s] : %-6s ; Title \"%s\" (%d lines.)\n"
    put(out, "Room [");
    put(out, room.room);
    put(out, "] : ");
    put_text(out, header.room_label.text(), 6, Pad::left);
    put(out, " ; Title \"");
    put(out, room.header.room_title.text());
    put(out, "\" (");
    put_int(out, room.line_count);
    put(out, " lines.)\n");
    put(out, users_heading);
  }

  void user(const TalkUserRecord& user, std::int64_t index) {
    // The fill follows the count byte, not the name as printed, so that a
    // name cut short by a NUL still keeps the columns of its count.
    const int fill = static_cast<int>(talk::user_name_slot) -
                     std::min<int>(user.user_name_count, talk::user_name_slot);
    // "%-8s    [%s]%s  %c%c%c" with user_id, user_name, name_fill and the
    // S, L, K marks
    put_text(out, user.user_id.text(), 8, Pad::left);
    put(out, "    [");
    put(out, user.user_name.text());
    put(out, ']');
    put_spaces(out, fill + 2);
    put(out, user.marks.s);
    put(out, user.marks.l);
    put(out, user.marks.k);
    // Two entries to a line: four spaces after the first of a pair, a line
    // end after the second.
    put(out, index % 2 != 0 ? std::string_view("\n") : std::string_view("    "));
  }

  void users_end(std::int64_t count) {
    // "%5d Users.\n"
    put_int(out, count, 5);
    put(out, " Users.\n");
  }

  void lines_begin() {
    // "\n"
    put(out, '\n');
  }

  void line(const TalkLineRecord& line) {
    if (with_prefix) {
      // "%04d/%02d/%02d %02d:%02d:%02d %-8s "
      put(out, stamp(line));
      put_text(out, line.speaker_id.text(), 8, Pad::left);
      put(out, ' ');
    }
    // "%s\n"
    put(out, line.line_text.text());
    put(out, '\n');
  }
};

} // namespace

void show_talk_room(Output& out, std::string_view room, std::string_view talk_dir, int text_only) {
  TextPrinter printer{out, text_only == 0};
  talk::walk_talk_room(room, talk_dir, printer);
}

} // namespace zudezuv
