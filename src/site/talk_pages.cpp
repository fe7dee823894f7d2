#include "site/talk_pages.h"

#include "site/html_text.h"
#include "site/mentions.h"
#include "site/people.h"
#include "site/set_pages.h"
#include "site/site_paths.h"
#include "talk/talk_walk.h"

#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace zudezuv::site {
namespace {

// Lines on one page at most; a page takes the next day too while it has
// fewer than a fifth of that, so that a room of a few lines a day is not a
// page for each. Days on one page of a month.
constexpr std::int64_t lines_per_day_page = 500;
constexpr std::int64_t lines_to_share_a_page = 100;
constexpr std::int64_t days_per_month_page = 500;

bool same_day(const PackedDate& a, const PackedDate& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day;
}

// A line as the walk found it, spooled to be shown in date order.
struct SpokenLine {
  SortKey key; // by date, then in the order of the file
  std::int64_t record = 0;
  std::int16_t year = 0;
  std::uint8_t month = 0, day = 0, hours = 0, minutes = 0, seconds = 0;
  std::uint8_t id_length = 0, text_length = 0;
  char id[8] = {};
  char text[80] = {};

  PackedDate date() const { return {year, month, day}; }
  PackedTime time() const { return {hours, minutes, seconds}; }
  std::string_view id_text() const { return {id, id_length}; }
  std::string_view text_text() const { return {text, text_length}; }
};

// A first walk, of the lines' dates alone: whether they come in date order,
// as a room's lines mostly do; then the second shows them as they come,
// without sorting them.
struct DateOrder {
  bool in_order = true;
  std::int32_t last = 0;

  static constexpr talk::TalkHooks hooks{};

  bool stopped() const { return !in_order; }
  void data_set(const talk::TalkDataSet&) {}
  void user(const talk::TalkUserRecord&, const talk::TalkUserPlace&) {}
  void users_end(std::int64_t) {}
  void lines_begin() {}
  void line(const talk::TalkLineRecord& line, std::int64_t) {
    const std::int32_t date = packed_date(line.line_date);
    in_order = date >= last;
    last = date;
  }
};

// One day's lines on one page, as its month's page lists it.
struct DayOnPage {
  PackedDate date{};
  PackedDate page_date{}; // the page's first date, and its part (see day_page)
  std::int32_t part = 0;
  std::int64_t lines = 0;
  PackedTime first{}, last{};
};

std::string day_anchor(const PackedDate& date) {
  const std::string page = day_page("", date, 1);
  std::string anchor(1, 'd');
  anchor.append(page, page.rfind('/') + 1, 10);
  return anchor;
}

// The room's own page is written as the walk goes: its heading and users
// first. Its lines are spooled, and written after the walk in date order,
// in pages of whole days; the months' pages after them.
struct RoomPrinter : SetPages {
  using SetPages::SetPages;

  SiteFile index;
  bool in_order = true; // the lines come in date order: shown as they come
  // By date, then in the order of the file: a date that comes back after
  // others (a clock set back) is one day all the same.
  SortedSpool lines{sizeof(SpokenLine), 2 << 20};
  std::array<std::int64_t, month_buckets> month_lines{};
  std::optional<MentionBatch> people;
  PersonLinks person_links;
  std::string plain;

  // The day page being written: its first date and part, its lines, and
  // the day being written on it.
  SiteFile day;
  PackedDate page_date{};
  std::int32_t page_part = 0;
  std::int64_t page_lines = 0;
  std::string previous_page;
  std::string first_page;
  DayOnPage this_day;
  Spool days;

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
    if (!open_spool(days, sizeof(DayOnPage)))
      temporary_failed();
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
    put_link_open(out, frame(index), months_page(folder));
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
    // Not linked to a page of theirs: a user who never spoke has none.
    put(out, "<tr><td data-label=\"ID\">");
    put_host(out, user.user_id.text());
    put(out, "</td><td data-label=\"名前\">");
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

  void line(const talk::TalkLineRecord& line, std::int64_t record) {
    ++summary.items;
    ++month_lines[static_cast<std::size_t>(month_bucket(line.line_date))];
    take_date(summary.dates, line.line_date);
    SpokenLine spoken;
    spoken.record = record;
    spoken.year = static_cast<std::int16_t>(line.line_date.year);
    spoken.month = static_cast<std::uint8_t>(line.line_date.month);
    spoken.day = static_cast<std::uint8_t>(line.line_date.day);
    spoken.hours = static_cast<std::uint8_t>(line.line_time.hours);
    spoken.minutes = static_cast<std::uint8_t>(line.line_time.minutes);
    spoken.seconds = static_cast<std::uint8_t>(line.line_time.seconds);
    set_text(spoken.id, spoken.id_length, line.speaker_id.text());
    set_text(spoken.text, spoken.text_length, line.line_text.text());
    spoken.key = {static_cast<std::uint64_t>(packed_date(line.line_date)),
                  static_cast<std::uint64_t>(record)};
    if (in_order)
      show_line(spoken);
    else if (!lines.add(&spoken))
      temporary_failed();
  }

  std::string this_page_path() const { return day_page(folder, page_date, page_part); }

  // The day's row for its month's page.
  void end_day() {
    hand_speakers();
    if (this_day.lines > 0 && !append(days, &this_day))
      temporary_failed();
    this_day.lines = 0;
  }

  void close_day_section() {
    if (day.fd >= 0 && this_day.lines > 0)
      put(day.out, "</div>\n</section>\n");
  }

  // Ends the day page, with a link to the one that follows, if any.
  void end_day_page(const std::string& next) {
    close_day_section();
    end_day();
    if (day.fd < 0)
      return;
    Output& out = day.out;
    put(out, "</div>\n");
    put_day_nav(next);
    close_page(day);
  }

  void put_day_nav(const std::string& next) {
    put_step_nav(day.out, frame(day), "日の移動", previous_page,
                 {{month_page(folder, page_date.year, page_date.month, 1), "この月の日"},
                  {path("index.html"), "部屋の目次"}},
                 next);
  }

  // A page whose first line is `line`: the part of its date that it is.
  void begin_day_page(const SpokenLine& line, bool same_date) {
    const std::int32_t part = same_date ? page_part + 1 : 1;
    const std::string next = day_page(folder, line.date(), part);
    if (page_part > 0) {
      end_day_page(next);
      previous_page = this_page_path();
    } else {
      first_page = next;
    }
    page_date = line.date();
    page_part = part;
    page_lines = 0;
    if (!open_page(day, next, [&](Output& out) {
          put_date(out, page_date);
          if (part > 1) {
            put(out, "（");
            put_number(out, part);
            put(out, "）");
          }
          put(out, " からの発言 — ");
          put_room_title(out);
        }))
      return;
    Output& out = day.out;
    put_room_line(day, true);
    put(out, "<div data-pagefind-body>\n<h1>");
    put_date(out, page_date);
    if (part > 1) {
      put(out, " <span class=\"part\">（");
      put_number(out, part);
      put(out, "）</span>");
    }
    put(out, " からの発言</h1>\n");
  }

  void begin_day(const SpokenLine& line) {
    close_day_section();
    end_day();
    this_day = {line.date(), page_date, page_part, 0, line.time(), line.time()};
    if (day.fd < 0)
      return;
    Output& out = day.out;
    put(out, "<section>\n<h2 id=\"");
    put(out, day_anchor(line.date()));
    put(out, "\">");
    put_date(out, line.date());
    put(out, "</h2>\n<div class=\"lines\">\n");
  }

  // Each writer's lines of the day on this page, for the index of people:
  // one mention each, of their first line, with how many they spoke.
  std::vector<Mention> speakers;
  std::vector<std::uint64_t> speaker_ids; // each one's ID and its length in a word

  static std::uint64_t id_word(const SpokenLine& line) {
    std::uint64_t word = 0;
    std::memcpy(&word, line.id, sizeof line.id); // the slot's bytes after the ID are zero
    return word ^ line.id_length;
  }

  void speaks(const SpokenLine& line) {
    const std::uint64_t id = id_word(line);
    for (std::size_t i = 0; i < speaker_ids.size(); ++i) {
      if (speaker_ids[i] == id && speakers[i].id_text() == line.id_text()) {
        Mention& m = speakers[i];
        ++m.lines;
        const PackedTime last = line.time();
        m.last_hours = static_cast<std::uint8_t>(last.hours);
        m.last_minutes = static_cast<std::uint8_t>(last.minutes);
        m.last_seconds = static_cast<std::uint8_t>(last.seconds);
        return;
      }
    }
    Mention m;
    m.kind = MentionKind::line;
    m.where = line.record;
    m.page = page_part;
    m.anchor = packed_date(page_date);
    set_when(m, line.date(), line.time());
    m.last_hours = m.hours;
    m.last_minutes = m.minutes;
    m.last_seconds = m.seconds;
    set_text(m.id, m.id_length, line.id_text());
    set_text(m.text, m.text_length, line.text_text());
    speakers.push_back(m);
    speaker_ids.push_back(id);
  }

  // The day's writers handed to the index of people, in the order they
  // first spoke.
  void hand_speakers() {
    for (const Mention& m : speakers)
      if (!people->add(m))
        temporary_failed();
    speakers.clear();
    speaker_ids.clear();
  }

  void show_line(const SpokenLine& line) {
    const bool same_date = page_part > 0 && same_day(line.date(), this_day.date);
    if (page_part == 0 || page_lines == lines_per_day_page ||
        (!same_date && page_lines >= lines_to_share_a_page)) {
      begin_day_page(line, same_date);
      begin_day(line);
    } else if (!same_date) {
      begin_day(line);
    }
    ++page_lines;
    ++this_day.lines;
    this_day.last = line.time();
    speaks(line);
    if (day.fd < 0)
      return;
    Output& out = day.out;
    // The anchor is line_anchor(record), written in place.
    put(out, "<div class=\"line\"><h3 id=\"l");
    put_number(out, line.record);
    put(out, "\"><a class=\"time\" href=\"#l");
    put_number(out, line.record);
    put(out, "\">");
    if (options.search) {
      // For the search's result, which names a line by its heading.
      put(out, "<span class=\"hidden-date\">");
      put_date(out, line.date());
      put(out, " </span>");
    }
    put_time(out, line.time(), true);
    put(out, "</a> ");
    person_links.put_open(out, frame(day), line.id_text());
    if (line.id_text().empty())
      put(out, "(ID なし)");
    put_host(out, line.id_text());
    put(out, "</a></h3><p>");
    put_host(out, line.text_text());
    put(out, "</p>");
    if (options.search) {
      plain.clear();
      const std::string_view text = line.text_text();
      append_utf8(plain, table,
                  std::span(reinterpret_cast<const unsigned char*>(text.data()), text.size()));
      put_search_form(out, plain);
    }
    put(out, "</div>\n");
  }

  void write_day_pages() {
    if (in_order) {
      if (page_part > 0)
        end_day_page({});
      return;
    }
    if (!lines.finish()) {
      temporary_failed();
      return;
    }
    SpokenLine line;
    while (errors.error == 0 && lines.next(&line))
      show_line(line);
    if (lines.failed())
      temporary_failed();
    if (page_part > 0)
      end_day_page({});
  }

  // A month's days, in date order, each linked to where its page shows it.
  void write_month_pages() {
    if (!rewind_spool(days)) {
      temporary_failed();
      return;
    }
    DayOnPage d;
    bool have = read_next(days, &d);
    int previous = -1;
    while (have && errors.error == 0) {
      const int bucket = month_bucket(d.date);
      const int following = next_month(month_lines, bucket);
      SiteFile file;
      const int year = bucket_year(bucket), month = bucket_month(bucket);
      std::int64_t page = 1;
      if (!open_month_page(file, bucket, page, previous, following))
        return;
      std::int64_t listed = 0;
      while (have && month_bucket(d.date) == bucket) {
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
        put_link_open(out, frame(file),
                      day_page(folder, d.page_date, d.part) + "#" + day_anchor(d.date));
        put_date(out, d.date);
        put(out, "</a></td><td data-label=\"行\">");
        put_number(out, d.lines);
        put(out, "</td><td data-label=\"時刻\">");
        put_time(out, d.first, false);
        put(out, " – ");
        put_time(out, d.last, false);
        put(out, "</td></tr>\n");
        ++listed;
        have = read_next(days, &d);
      }
      put(file.out, "</tbody>\n</table>\n");
      close_page(file);
      previous = bucket;
    }
  }

  void put_month_page_link(SiteFile& file, int year, int month, std::int64_t page,
                           std::string_view text) {
    put(file.out, "<p>");
    put_link_open(file.out, frame(file), month_page(folder, year, month, page));
    put_escaped(file.out, text);
    put(file.out, "</a></p>\n");
  }

  bool open_month_page(SiteFile& file, int bucket, std::int64_t page, int previous, int following) {
    const int year = bucket_year(bucket), month = bucket_month(bucket);
    if (!open_page(file, month_page(folder, year, month, page), [&](Output& out) {
          put_number(out, year);
          put(out, "年");
          put_number(out, month);
          put(out, "月の発言 — ");
          put_room_title(out);
        }))
      return false;
    Output& out = file.out;
    put_room_line(file);
    put(out, "<h1>");
    put_number(out, year);
    put(out, "年");
    put_number(out, month);
    put(out, "月の発言</h1>\n<p class=\"about\">");
    put_number(out, month_lines[static_cast<std::size_t>(bucket)]);
    put(out, " 行。</p>\n");
    put_month_nav(file, previous, following);
    if (page > 1)
      put_month_page_link(file, year, month, page - 1, "この月の前のページ");
    put(out,
        "<table class=\"list\">\n<thead><tr><th scope=\"col\">日付</th><th scope=\"col\">行</th>"
        "<th scope=\"col\">時刻</th></tr></thead>\n<tbody>\n");
    return true;
  }

  void finish_room(const DataSetRun& run) {
    if (errors.error == 0)
      write_day_pages();
    if (!people->flush())
      temporary_failed();
    if (errors.error == 0 && summary.readable)
      write_month_pages();
    if (errors.error == 0 && summary.readable)
      write_months_index(
          month_lines, [&](Output& out) { put_room_title(out); },
          [&](SiteFile& page) { put_room_line(page); }, "行");
    if (index.fd < 0)
      return;
    if (!first_page.empty()) {
      put(index.out, "<p>");
      put_link_open(index.out, frame(index), first_page);
      put(index.out, "最初の日から読む</a></p>\n");
    }
    put_unread_notice(index.out, run);
    close_page(index);
  }
};

} // namespace

SetSummary write_room_pages(int dir_fd, Cp932Table& table, const SiteSet& set, std::size_t index,
                            const SiteOptions& options, PeopleIndex& people, SiteErrors& errors,
                            DataSetRun& run) {
  std::unique_ptr<RoomPrinter> printer(new RoomPrinter(dir_fd, table, set, options, errors));
  printer->people.emplace(people, index);
  DateOrder order;
  talk::walk_talk_room(*set.data, order);
  printer->in_order = order.in_order;
  run = talk::walk_talk_room(*set.data, *printer);
  printer->finish_room(run);
  return printer->summary;
}

} // namespace zudezuv::site
