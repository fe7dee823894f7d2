#include "site/talk_pages.h"

#include "site/html_text.h"
#include "site/set_pages.h"
#include "talk/talk_walk.h"

#include <memory>

namespace zudezuv::site {
namespace {

constexpr std::string_view set_root = "../../";

bool same_day(const PackedDate& a, const PackedDate& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day;
}

std::string day_page(std::int64_t number) {
  return "day-" + std::to_string(number) + ".html";
}

// The room's own page is written as the walk goes: its heading and users
// first, then a row for each day once the day's lines are written.
struct RoomPrinter : SetPages {
  using SetPages::SetPages;

  SiteFile index;
  SiteFile day;
  std::int64_t day_number = 0;
  std::int64_t day_lines = 0;
  PackedDate day_date{};

  static constexpr talk::TalkHooks hooks{};

  void data_set(const talk::TalkDataSet& room) {
    if (room.room_header != nullptr)
      summary.title = room.room_header->room_title.text();
    if (room.user_header != nullptr)
      summary.display_name = room.user_header->room_label.text();
    summary.readable = room.room_header != nullptr;
    if (!open_page(index, "index.html", PageFrame{set_root}, {"会議室", set.name}))
      return;
    Output& out = index.out;
    put(out, "<h1>Room [");
    put_host_text(out, table, set.name, Place::content);
    put(out, "] ");
    put_host_text(out, table, summary.display_name, Place::content);
    put(out, " ");
    put_host_text(out, table, summary.title, Place::content);
    put(out, "</h1>\n");
    if (room.room_header == nullptr) {
      put(out, "<p>この部屋の発言ファイルは読めません。</p>\n");
      return;
    }
    put(out, "<p>発言 ");
    put_number(out, room.line_count);
    put(out, " 行</p>\n");
    if (room.user_header != nullptr)
      put(out, "<h2>この部屋にはつぎの人たちがいます</h2>\n<table>\n<thead><tr>"
               "<th scope=\"col\">ID</th><th scope=\"col\">名前</th><th scope=\"col\">S</th>"
               "<th scope=\"col\">L</th><th scope=\"col\">K</th></tr></thead>\n<tbody>\n");
  }

  void user(const talk::TalkUserRecord& user, const talk::TalkUserPlace&) {
    if (index.fd < 0)
      return;
    Output& out = index.out;
    put(out, "<tr><td>");
    put_host_text(out, table, user.user_id.text(), Place::content);
    put(out, "</td><td>");
    put_host_text(out, table, user.user_name.text(), Place::content);
    put(out, "</td><td>");
    put(out, user.marks.s ? "S" : "");
    put(out, "</td><td>");
    put(out, user.marks.l ? "L" : "");
    put(out, "</td><td>");
    put(out, user.marks.k ? "K" : "");
    put(out, "</td></tr>\n");
  }

  void users_end(std::int64_t count) {
    if (index.fd < 0)
      return;
    put(index.out, "</tbody>\n</table>\n<p>");
    put_number(index.out, count);
    put(index.out, " Users.</p>\n");
  }

  void lines_begin() {
    if (index.fd >= 0)
      put(index.out, "<h2>日ごとの発言</h2>\n<ul>\n");
  }

  void end_day() {
    if (day.fd < 0)
      return;
    put(day.out, "</tbody>\n</table>\n<nav class=\"pages\" aria-label=\"日\">");
    if (day_number > 1) {
      put_link_open(day.out, PageFrame{""}, {day_page(day_number - 1)});
      put_link_close(day.out, "前の日");
      put(day.out, " ");
    }
    put(day.out, "<a href=\"index.html\">部屋の目次</a>");
    // The next day's link, if any, is written when that day begins.
    if (index.fd >= 0) {
      put(index.out, "<li>");
      put_link_open(index.out, PageFrame{""}, {day_page(day_number)});
      put_date(index.out, day_date);
      put(index.out, "</a> (");
      put_number(index.out, day_lines);
      put(index.out, " 行)</li>\n");
    }
  }

  void begin_day(const PackedDate& date) {
    if (day.fd >= 0) {
      end_day();
      put(day.out, " ");
      put_link_open(day.out, PageFrame{""}, {day_page(day_number + 1)});
      put_link_close(day.out, "次の日");
      finish_day_page();
    }
    ++day_number;
    day_lines = 0;
    day_date = date;
    if (!open_page(day, day_page(day_number), PageFrame{set_root, true}, {"会議室", set.name}))
      return;
    Output& out = day.out;
    put_set_line_open(out, "会議室", "", set.name);
    put(out, " ");
    put_host_text(out, table, summary.title, Place::content);
    put(out, "</p>\n<h1 data-pagefind-meta=\"date\">");
    put_date(out, date);
    put(out, "</h1>\n<table class=\"lines\">\n<thead><tr><th scope=\"col\">時刻</th>"
             "<th scope=\"col\">発言者</th><th scope=\"col\">発言</th></tr></thead>\n<tbody>\n");
  }

  void finish_day_page() {
    put(day.out, "</nav>\n");
    close_page(day, PageFrame{set_root});
  }

  void line(const talk::TalkLineRecord& line, std::int64_t) {
    if (day_number == 0 || !same_day(line.line_date, day_date))
      begin_day(line.line_date);
    ++day_lines;
    ++summary.items;
    take_date(summary.dates, line.line_date);
    if (day.fd < 0)
      return;
    Output& out = day.out;
    put(out, "<tr><td>");
    put_time(out, line.line_time, true);
    put(out, "</td><td>");
    put_host_text(out, table, line.speaker_id.text(), Place::content);
    put(out, "</td><td>");
    put_host_text(out, table, line.line_text.text(), Place::content);
    put(out, "</td></tr>\n");
  }

  void finish_room(const DataSetRun& run) {
    if (day.fd >= 0) {
      end_day();
      finish_day_page();
    }
    if (index.fd < 0)
      return;
    if (summary.readable)
      put(index.out, "</ul>\n");
    put_unread_notice(index.out, run);
    close_page(index, PageFrame{set_root});
  }
};

} // namespace

SetSummary write_room_pages(int dir_fd, Cp932Table& table, const SiteSet& set, SiteErrors& errors,
                            DataSetRun& run) {
  std::unique_ptr<RoomPrinter> printer(new RoomPrinter(dir_fd, table, set, errors));
  run = talk::walk_talk_room(*set.data, *printer);
  printer->finish_room(run);
  return printer->summary;
}

} // namespace zudezuv::site
