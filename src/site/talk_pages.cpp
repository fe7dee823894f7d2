#include "site/talk_pages.h"

#include "site/html_text.h"
#include "site/mentions.h"
#include "site/people.h"
#include "site/set_pages.h"
#include "site/site_paths.h"
#include "talk/talk_walk.h"

#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace zudezuv::site {
namespace {

// Lines on one page of a day, days on one page of a month.
constexpr std::int64_t lines_per_day_page = 500;
constexpr std::int64_t days_per_month_page = 500;

bool same_day(const PackedDate& a, const PackedDate& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day;
}

// A day's place among every date a room can hold: its month's bucket and
// its day (0 to 31 as stored).
std::size_t date_slot(const PackedDate& date) {
  return static_cast<std::size_t>(month_bucket(date)) * 32 + static_cast<std::size_t>(date.day);
}

// One page of a day, as its month's page lists it.
struct DayPage {
  std::int16_t year = 0;
  std::uint8_t month = 0, day = 0;
  std::int32_t part = 0;
  std::int64_t lines = 0;
  PackedTime first{}, last{};
  std::uint64_t order = 0;

  PackedDate date() const { return {year, month, day}; }
};

bool day_earlier(const void* a, const void* b) {
  const auto& x = *static_cast<const DayPage*>(a);
  const auto& y = *static_cast<const DayPage*>(b);
  const auto key = [](const DayPage& d) { return std::array{int(d.year), int(d.month), int(d.day)}; };
  return key(x) != key(y) ? key(x) < key(y) : x.order < y.order;
}

// The room's own page is written as the walk goes: its heading and users
// first; each day's pages as its lines come; the months after the walk.
struct RoomPrinter : SetPages {
  using SetPages::SetPages;

  SiteFile index;
  SiteFile day;
  DayPage this_day;
  std::string previous_day; // the path of the page before, or empty
  std::string first_day;
  std::uint64_t day_pages = 0;
  // Pages made so far for each date, so that a date that comes back after
  // others (a clock set back) gets pages of its own names.
  std::vector<std::uint16_t> parts = std::vector<std::uint16_t>(month_buckets * 32, 0);
  std::array<std::int64_t, month_buckets> month_lines{};
  SortedSpool days{sizeof(DayPage), day_earlier, 256 << 10};
  std::optional<MentionBatch> people;
  std::string plain;

  static constexpr talk::TalkHooks hooks{};

  void temporary_failed() { note_error(errors, errno, "(temporary file)"); }

  void put_room_title(Output& out) {
    put(out, "会議室 ");
    put_host_title(out, set.name);
    if (!summary.display_name.empty()) {
      put(out, " ");
      put_host_title(out, summary.display_name);
    }
  }

  void put_room_line(SiteFile& page, bool meta = false) {
    put_set_line_open(page, "会議室", set.name, meta);
    put(page.out, " ");
    put_host(page.out, summary.display_name);
    put(page.out, " ");
    put_host(page.out, summary.title);
    put(page.out, "</p>\n");
  }

  void data_set(const talk::TalkDataSet& room) {
    if (room.room_header != nullptr)
      summary.title = room.room_header->room_title.text();
    if (room.user_header != nullptr)
      summary.display_name = room.user_header->room_label.text();
    summary.readable = room.room_header != nullptr;
    if (!open_page(index, path("index.html"), [&](Output& out) { put_room_title(out); }))
      return;
    Output& out = index.out;
    put(out, "<p class=\"set\">会議室</p>\n<h1>");
    put_host(out, set.name);
    put(out, " <span class=\"subtitle\">");
    put_host(out, summary.display_name);
    put(out, " ");
    put_host(out, summary.title);
    put(out, "</span></h1>\n");
    if (room.room_header == nullptr) {
      put(out, "<p class=\"missing\">この部屋の発言ファイルは読めません。</p>\n");
      return;
    }
    put(out, "<p class=\"about\">発言 ");
    put_number(out, room.line_count);
    put(out, " 行。</p>\n");
    put_export_links(index);
    put(out, "<ul>\n<li>");
    put_link_open(out, frame(index), months_page(set.folder));
    put(out, "年月別の発言</a></li>\n</ul>\n");
    if (room.user_header != nullptr)
      put(out, "<h2>この部屋の人たち</h2>\n<table class=\"list\">\n<thead><tr>"
               "<th scope=\"col\">ID</th><th scope=\"col\">名前</th><th scope=\"col\">印</th>"
               "</tr></thead>\n<tbody>\n");
  }

  void user(const talk::TalkUserRecord& user, const talk::TalkUserPlace&) {
    if (index.fd < 0)
      return;
    Output& out = index.out;
    put(out, "<tr><td data-label=\"ID\">");
    put_link_open(out, frame(index), person_page(user.user_id.text(), 1));
    put_host(out, user.user_id.text());
    put(out, "</a></td><td data-label=\"名前\">");
    put_host(out, user.user_name.text());
    put(out, "</td><td data-label=\"印\">");
    put(out, user.marks.s ? "S" : "");
    put(out, user.marks.l ? "L" : "");
    put(out, user.marks.k ? "K" : "");
    put(out, "</td></tr>\n");
  }

  void users_end(std::int64_t count) {
    if (index.fd < 0)
      return;
    put(index.out, "</tbody>\n</table>\n<p>");
    put_number(index.out, count);
    put(index.out, " 人。</p>\n");
  }

  void lines_begin() {}

  std::string this_day_path() const {
    return day_page(set.folder, this_day.date(), this_day.part);
  }

  // Ends the day's page, with a link to the one that follows, if any.
  void end_day_page(const std::string& next) {
    if (errors.error == 0 && !days.add(&this_day))
      temporary_failed();
    if (day.fd < 0)
      return;
    Output& out = day.out;
    const PageFrame& here = frame(day);
    put(out, "</div>\n</div>\n<nav class=\"days\" aria-label=\"日の移動\"><ul>");
    if (!previous_day.empty()) {
      put(out, "<li>");
      put_link_open(out, here, previous_day);
      put(out, "前のページ</a></li>");
    }
    put(out, "<li>");
    put_link_open(out, here,
                  month_page(set.folder, this_day.year, this_day.month, 1));
    put(out, "この月の日</a></li><li>");
    put_link_open(out, here, path("index.html"));
    put(out, "部屋の目次</a></li>");
    if (!next.empty()) {
      put(out, "<li>");
      put_link_open(out, here, next);
      put(out, "次のページ</a></li>");
    }
    put(out, "</ul></nav>\n");
    close_page(day);
  }

  void begin_day_page(const PackedDate& date) {
    DayPage next;
    next.year = static_cast<std::int16_t>(date.year);
    next.month = static_cast<std::uint8_t>(date.month);
    next.day = static_cast<std::uint8_t>(date.day);
    std::uint16_t& made = parts[date_slot(date)];
    if (made < 0xFFFF)
      ++made;
    next.part = made;
    next.order = day_pages++;
    const std::string next_path = day_page(set.folder, date, next.part);
    if (day_pages > 1) {
      end_day_page(next_path);
      previous_day = this_day_path();
    } else {
      first_day = next_path;
    }
    this_day = next;
    if (!open_page(day, next_path, [&](Output& out) {
          put_date(out, date);
          if (next.part > 1) {
            put(out, "（");
            put_number(out, next.part);
            put(out, "）");
          }
          put(out, " の発言 — ");
          put_room_title(out);
        }))
      return;
    Output& out = day.out;
    put_room_line(day, true);
    put(out, "<div data-pagefind-body>\n<h1>");
    put_date(out, date);
    if (next.part > 1) {
      put(out, " <span class=\"part\">（");
      put_number(out, next.part);
      put(out, "）</span>");
    }
    put(out, "</h1>\n<div class=\"lines\">\n");
  }

  void line(const talk::TalkLineRecord& line, std::int64_t record) {
    if (day_pages == 0 || !same_day(line.line_date, this_day.date()) ||
        this_day.lines == lines_per_day_page)
      begin_day_page(line.line_date);
    if (this_day.lines == 0)
      this_day.first = line.line_time;
    this_day.last = line.line_time;
    ++this_day.lines;
    ++summary.items;
    ++month_lines[static_cast<std::size_t>(month_bucket(line.line_date))];
    widen(summary.dates, line.line_date);
    Mention m;
    m.kind = MentionKind::line;
    m.where = record;
    m.page = this_day.part;
    set_when(m, line.line_date, line.line_time);
    set_text(m.id, m.id_length, line.speaker_id.text());
    set_text(m.text, m.text_length, line.line_text.text());
    if (!people->add(m))
      temporary_failed();
    if (day.fd < 0)
      return;
    Output& out = day.out;
    const std::string anchor = line_anchor(record);
    put(out, "<div class=\"line\"><h2 id=\"");
    put(out, anchor);
    put(out, "\"><a class=\"time\" href=\"#");
    put(out, anchor);
    put(out, "\">");
    put_time(out, line.line_time, true);
    put(out, "</a> ");
    put_link_open(out, frame(day), person_page(line.speaker_id.text(), 1));
    if (line.speaker_id.text().empty())
      put(out, "(ID なし)");
    put_host(out, line.speaker_id.text());
    put(out, "</a></h2><p>");
    put_host(out, line.line_text.text());
    put(out, "</p>");
    if (options.search) {
      plain.clear();
      const std::string_view text = line.line_text.text();
      append_utf8(plain, table,
                  std::span(reinterpret_cast<const unsigned char*>(text.data()), text.size()));
      put_search_form(out, plain);
    }
    put(out, "</div>\n");
  }

  // A month's days, in date order, each linked to its page.
  void write_month_pages() {
    if (!days.finish()) {
      temporary_failed();
      return;
    }
    DayPage d;
    bool have = days.next(&d);
    int previous = -1;
    while (have && errors.error == 0) {
      const int bucket = month_bucket(d.date());
      const int following = next_month(month_lines, bucket);
      SiteFile file;
      const int year = bucket_year(bucket), month = bucket_month(bucket);
      std::int64_t page = 1;
      if (!open_month_page(file, bucket, page, previous, following))
        return;
      std::int64_t listed = 0;
      while (have && month_bucket(d.date()) == bucket) {
        if (listed == days_per_month_page) {
          put(file.out, "</tbody>\n</table>\n");
          put_month_page_link(file, year, month, page + 1, "この月の次のページ");
          close_page(file);
          if (!open_month_page(file, bucket, ++page, previous, following))
            return;
          listed = 0;
        }
        Output& out = file.out;
        put(out, "<tr><td data-label=\"日付\">");
        put_link_open(out, frame(file), day_page(set.folder, d.date(), d.part));
        put_date(out, d.date());
        if (d.part > 1) {
          put(out, "（");
          put_number(out, d.part);
          put(out, "）");
        }
        put(out, "</a></td><td data-label=\"行\">");
        put_number(out, d.lines);
        put(out, "</td><td data-label=\"時刻\">");
        put_time(out, d.first, false);
        put(out, " – ");
        put_time(out, d.last, false);
        put(out, "</td></tr>\n");
        ++listed;
        have = days.next(&d);
      }
      put(file.out, "</tbody>\n</table>\n");
      close_page(file);
      previous = bucket;
    }
    if (days.failed())
      temporary_failed();
  }

  void put_month_page_link(SiteFile& file, int year, int month, std::int64_t page,
                           std::string_view text) {
    put(file.out, "<p>");
    put_link_open(file.out, frame(file), month_page(set.folder, year, month, page));
    put_escaped(file.out, text);
    put(file.out, "</a></p>\n");
  }

  bool open_month_page(SiteFile& file, int bucket, std::int64_t page, int previous,
                       int following) {
    const int year = bucket_year(bucket), month = bucket_month(bucket);
    if (!open_page(file, month_page(set.folder, year, month, page), [&](Output& out) {
          put_number(out, year);
          put(out, "年");
          put_number(out, month);
          put(out, "月の発言 — ");
          put_room_title(out);
        }))
      return false;
    Output& out = file.out;
    const PageFrame& here = frame(file);
    put_room_line(file);
    put(out, "<h1>");
    put_number(out, year);
    put(out, "年");
    put_number(out, month);
    put(out, "月の発言</h1>\n<p class=\"about\">");
    put_number(out, month_lines[static_cast<std::size_t>(bucket)]);
    put(out, " 行。</p>\n<nav class=\"months\" aria-label=\"月の移動\"><ul>");
    if (previous >= 0) {
      put(out, "<li>");
      put_link_open(out, here,
                    month_page(set.folder, bucket_year(previous), bucket_month(previous), 1));
      put(out, "前の月（");
      put(out, month_label(previous));
      put(out, "）</a></li>");
    }
    put(out, "<li>");
    put_link_open(out, here, months_page(set.folder));
    put(out, "年月別一覧</a></li>");
    if (following < month_buckets) {
      put(out, "<li>");
      put_link_open(out, here,
                    month_page(set.folder, bucket_year(following), bucket_month(following), 1));
      put(out, "次の月（");
      put(out, month_label(following));
      put(out, "）</a></li>");
    }
    put(out, "</ul></nav>\n");
    if (page > 1)
      put_month_page_link(file, year, month, page - 1, "この月の前のページ");
    put(out, "<table class=\"list\">\n<thead><tr><th scope=\"col\">日付</th><th scope=\"col\">行</th>"
             "<th scope=\"col\">時刻</th></tr></thead>\n<tbody>\n");
    return true;
  }

  void finish_room() {
    if (!people->flush())
      temporary_failed();
    if (day_pages > 0)
      end_day_page({});
    if (errors.error == 0 && summary.readable)
      write_month_pages();
    if (errors.error == 0 && summary.readable)
      write_months_index(
          month_lines, [&](Output& out) { put_room_title(out); },
          [&](SiteFile& page) { put_room_line(page); }, "行");
    if (index.fd < 0)
      return;
    if (!first_day.empty()) {
      put(index.out, "<p>");
      put_link_open(index.out, frame(index), first_day);
      put(index.out, "最初の日から読む</a></p>\n");
    }
    close_page(index);
  }
};

} // namespace

SetSummary write_room_pages(int dir_fd, Cp932Table& table, const SiteDataSet& set,
                            std::size_t index, const SiteOptions& options, PeopleIndex& people,
                            SiteErrors& errors) {
  std::unique_ptr<RoomPrinter> printer(new RoomPrinter(dir_fd, table, set, options, errors));
  printer->people.emplace(people, index);
  talk::walk_talk_room(set.name, set.dir, *printer);
  printer->finish_room();
  return printer->summary;
}

} // namespace zudezuv::site
