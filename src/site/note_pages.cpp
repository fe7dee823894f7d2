#include "site/note_pages.h"

#include "notes/note_walk.h"
#include "site/html_text.h"
#include "site/set_pages.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

namespace zudezuv::site {
namespace {

// Threads on one page of the thread index, notes on one page of those no
// thread reaches.
constexpr std::int64_t threads_per_index_page = 200;
constexpr std::int64_t notes_per_unreached_page = 100;

// Folders below the board's own: one for thread pages, one for authors, one
// for months; each page there has the site's root three levels up.
constexpr std::string_view board_root = "../../";
constexpr std::string_view inner_root = "../../../";

std::string page_name(std::string_view stem, std::int64_t number) {
  return std::string(stem) + std::to_string(number) + ".html";
}

// A note as the indexes list it, spooled in a fixed size.
struct NoteRef {
  std::int64_t entry;          // its thread's base-note entry, or -1 when unreached
  std::int64_t unreached_page; // for an unreached note, its page's number
  std::int32_t record;
  std::int32_t bucket; // the author or month it is sorted under
  std::int16_t year;
  std::uint8_t month, day, hours, minutes;
  std::uint8_t title_length;
  bool deleted;
  char title[note_record::title.slot];
};

NoteRef note_ref(const NoteRecord& note, std::int64_t entry, std::int64_t unreached_page,
                 int record) {
  NoteRef ref{};
  ref.entry = entry;
  ref.unreached_page = unreached_page;
  ref.record = record;
  ref.year = static_cast<std::int16_t>(note.note_date.year);
  ref.month = static_cast<std::uint8_t>(note.note_date.month);
  ref.day = static_cast<std::uint8_t>(note.note_date.day);
  ref.hours = static_cast<std::uint8_t>(note.note_time.hours);
  ref.minutes = static_cast<std::uint8_t>(note.note_time.minutes);
  const std::string_view title = note.title.text();
  ref.title_length = static_cast<std::uint8_t>(title.size());
  ref.deleted = note.deleted;
  std::memcpy(ref.title, title.data(), title.size());
  return ref;
}

std::uint32_t bucket_of_ref(const void* record) {
  return static_cast<std::uint32_t>(static_cast<const NoteRef*>(record)->bucket);
}

// Months as buckets: 1980 to 2107, months 0 to 15 as stored.
constexpr std::uint32_t month_buckets = 128 * 16;

std::uint32_t month_bucket(int year, int month) {
  return static_cast<std::uint32_t>((year - 1980) * 16 + month);
}

std::string month_name(std::uint32_t bucket) {
  char name[16];
  std::snprintf(name, sizeof name, "%04u-%02u", 1980 + bucket / 16, bucket % 16);
  return name;
}

// Lines of the listing's text rules: a line ends at CR LF; it is cut at its
// first NUL; an LF not preceded by CR is dropped, and so is a CR that is the
// text's very last byte. The lines are joined by line ends.
void put_note_text(Output& out, Cp932Table& table, std::span<const unsigned char> text) {
  const auto* p = text.data();
  std::size_t n = text.size();
  std::size_t start = 0;
  bool first = true;
  while (start < n) {
    std::size_t end = start;
    while (end < n && !(p[end] == '\r' && end + 1 < n && p[end + 1] == '\n'))
      ++end;
    const std::size_t next = end < n ? end + 2 : n;
    std::size_t stop = end;
    if (stop == n && stop > start && p[stop - 1] == '\r')
      --stop;
    const auto* nul = static_cast<const unsigned char*>(std::memchr(p + start, 0, stop - start));
    if (nul != nullptr)
      stop = static_cast<std::size_t>(nul - p);
    if (!first)
      put(out, '\n');
    first = false;
    HostTextStream stream;
    std::size_t from = start;
    for (std::size_t i = start; i <= stop; ++i) {
      if (i == stop || p[i] == '\n') {
        put_host_piece(out, table, stream, std::span(p + from, i - from), Breaks::none);
        from = i + 1;
      }
    }
    end_host_text(out, table, stream, Breaks::none);
    start = next;
  }
}

struct BoardPrinter : SetPages {
  using SetPages::SetPages;

  std::string display_name;
  std::string title;

  // The thread page being written, and the one before it.
  SiteFile thread;
  std::int64_t open_entry = -1;
  std::int64_t previous_entry = -1;
  std::int64_t thread_ordinal = -1;

  // The thread index page being written.
  SiteFile index;
  std::int64_t index_page = 0;

  // Unreached notes.
  SiteFile unreached_file;
  std::int64_t unreached_count = 0;

  // The indexes' spools: each note under its author, each thread under the
  // months it has notes in, and the head of each thread by ordinal.
  Spool by_author, by_month, heads;
  std::unordered_map<std::string, std::uint32_t> author_numbers;
  std::vector<std::string> authors; // ID, NUL, name
  std::vector<std::uint64_t> author_counts;
  std::vector<std::uint64_t> month_counts = std::vector<std::uint64_t>(month_buckets, 0);
  std::vector<std::uint32_t> thread_months; // the months of the thread being written

  static constexpr NoteHooks hooks{.unreached = true};

  void data_set(const NoteDataSet& notes) {
    display_name = notes.display_name;
    title = notes.note_file_title;
    summary.display_name = display_name;
    summary.title = title;
    if (!open_spool(by_author, sizeof(NoteRef)) || !open_spool(by_month, sizeof(NoteRef)) ||
        !open_spool(heads, sizeof(NoteRef)))
      note_error(errors, errno, "(temporary file)");
  }

  void begin_index_page() {
    ++index_page;
    if (!open_page(index, page_name("threads-", index_page), PageFrame{board_root},
                   {"スレッド一覧", title}))
      return;
    Output& out = index.out;
    put_board_heading(out, "");
    put(out, "<h1>スレッド一覧 ");
    put_number(out, index_page);
    put(out, "</h1>\n<table>\n<thead><tr><th scope=\"col\">状態</th><th scope=\"col\">番号</th>"
             "<th scope=\"col\">日付</th><th scope=\"col\">レス</th><th scope=\"col\">投稿者</th>"
             "<th scope=\"col\">タイトル</th></tr></thead>\n<tbody>\n");
  }

  void end_index_page(bool more) {
    Output& out = index.out;
    put(out, "</tbody>\n</table>\n<nav class=\"pages\" aria-label=\"ページ\">");
    const PageFrame here{""};
    if (index_page > 1) {
      put_link_open(out, here, {page_name("threads-", index_page - 1)});
      put_link_close(out, "前のページ");
    }
    put(out, " ");
    put_link_open(out, here, {"index.html"});
    put_link_close(out, "掲示板の目次");
    if (more) {
      put(out, " ");
      put_link_open(out, here, {page_name("threads-", index_page + 1)});
      put_link_close(out, "次のページ");
    }
    put(out, "</nav>\n");
    close_page(index, PageFrame{board_root});
  }

  // The board's name and title, linked to its index at `up` ("" or "../").
  void put_board_heading(Output& out, std::string_view up) {
    put_set_line_open(out, "掲示板", up, display_name);
    put(out, " ");
    put_host_text(out, table, title, Place::content);
    put(out, "</p>\n");
  }

  void put_index_row(const NoteRecord& note, std::int64_t entry) {
    if (thread_ordinal % threads_per_index_page == 0) {
      if (index.fd >= 0)
        end_index_page(true);
      begin_index_page();
    }
    Output& out = index.out;
    put(out, "<tr><td>");
    put(out, note.closed ? "%" : "");
    put(out, "</td><td>");
    put_number(out, note.note_number + 1);
    put(out, "</td><td>");
    put_date(out, note.note_date);
    put(out, "</td><td>");
    put_number(out, note.response_count);
    put(out, "</td><td>");
    put_host_text(out, table, note.author_id.text(), Place::content);
    put(out, "</td><td>");
    put_link_open(out, PageFrame{""}, {"t", page_name("", entry)});
    put_host_text(out, table, note.title.text(), Place::content);
    put(out, "</a></td></tr>\n");
  }

  void put_thread_nav(Output& out, std::int64_t next_entry, bool top) {
    put(out, top ? "<nav class=\"pages\" aria-label=\"スレッドの移動（上）\">"
                 : "<nav class=\"pages\" aria-label=\"スレッドの移動（下）\">");
    const PageFrame here{""};
    if (previous_entry >= 0) {
      put_link_open(out, here, {page_name("", previous_entry)});
      put_link_close(out, "前のスレッド");
      put(out, " ");
    }
    put_link_open(out, here,
                  {"..", page_name("threads-", thread_ordinal / threads_per_index_page + 1)});
    put_link_close(out, "スレッド一覧");
    if (next_entry >= 0) {
      put(out, " ");
      put_link_open(out, here, {page_name("", next_entry)});
      put_link_close(out, "次のスレッド");
    }
    put(out, "</nav>\n");
  }

  void end_thread(std::int64_t next_entry) {
    if (thread.fd < 0)
      return;
    Output& out = thread.out;
    put_thread_nav(out, next_entry, false);
    close_page(thread, PageFrame{inner_root});
    previous_entry = open_entry;
  }

  void begin_thread(const NoteRecord& head, const NotePlace& place) {
    end_thread(place.entry);
    open_entry = place.entry;
    ++thread_ordinal;
    ++summary.threads;
    thread_months.clear();
    put_index_row(head, place.entry);
    NoteRef ref = note_ref(head, place.entry, -1, place.record_number);
    ref.bucket = static_cast<std::int32_t>(thread_ordinal);
    if (!append(heads, &ref))
      note_error(errors, errno, "(temporary file)");
    if (!open_page(thread, "t/" + page_name("", place.entry), PageFrame{inner_root, true},
                   {"スレッド", head.title.text()}))
      return;
    Output& out = thread.out;
    put_board_heading(out, "../");
    put(out, "<h1>");
    put_host_text(out, table, head.title.text(), Place::content);
    put(out, "</h1>\n");
    put_thread_nav(out, -1, true);
  }

  void count_author(const NoteRecord& note, NoteRef& ref) {
    std::string key(note.author_id.text());
    key += '\0';
    key += note.author_name.text();
    auto [found, added] =
        author_numbers.try_emplace(std::move(key), static_cast<std::uint32_t>(authors.size()));
    if (added) {
      authors.push_back(found->first);
      author_counts.push_back(0);
    }
    ++author_counts[found->second];
    ref.bucket = static_cast<std::int32_t>(found->second);
    if (!append(by_author, &ref))
      note_error(errors, errno, "(temporary file)");
  }

  void count_month(const NoteRecord& note) {
    const std::uint32_t month = month_bucket(note.note_date.year, note.note_date.month);
    if (std::find(thread_months.begin(), thread_months.end(), month) != thread_months.end())
      return;
    thread_months.push_back(month);
    NoteRef ref{};
    ref.bucket = static_cast<std::int32_t>(month);
    ref.entry = thread_ordinal;
    ++month_counts[month];
    if (!append(by_month, &ref))
      note_error(errors, errno, "(temporary file)");
  }

  // The heading fields and the text of a note shown in full.
  void put_note_body(Output& out, const NoteRecord& note, std::span<const unsigned char> text,
                     bool subject) {
    put(out, "<dl class=\"heading\">\n");
    if (subject) {
      put(out, "<dt>件名</dt><dd>");
      put_host_text(out, table, note.title.text(), Place::content);
      put(out, "</dd>\n");
    }
    put(out, "<dt>日時</dt><dd data-pagefind-meta=\"date\">");
    put_date(out, note.note_date);
    put(out, " ");
    put_time(out, note.note_time, false);
    put(out, "</dd>\n<dt>投稿者</dt><dd>");
    put_host_text(out, table, note.author_id.text(), Place::content);
    put(out, " (");
    put_host_text(out, table, note.author_name.text(), Place::content);
    put(out, ")</dd>\n<dt>サイズ</dt><dd>");
    put_number(out, note.text_length);
    put(out, " バイト</dd>\n</dl>\n<div class=\"text\">");
    put_note_text(out, table, text);
    put(out, "</div>\n");
  }

  void put_deleted(Output& out, const NoteRecord& note) {
    put(out, "<h2>");
    put_host_text(out, table, note.note_kind.text(), Place::content);
    put(out, ":");
    put_host_text(out, table, note.title.text(), Place::content);
    put(out, "</h2>\n<p>投稿者 ");
    put_host_text(out, table, note.author_id.text(), Place::content);
    put(out, " (");
    put_host_text(out, table, note.author_name.text(), Place::content);
    put(out, ")</p>\n<p class=\"deleted\">Deleted.</p>\n");
  }

  void put_anchor_open(Output& out, const char* classes, int record) {
    put(out, "<article class=\"");
    put(out, classes);
    put(out, "\" id=\"r");
    put_number(out, record);
    put(out, "\">\n");
  }

  void note(const NoteRecord& note, const NotePlace& place, std::span<const unsigned char> text) {
    if (place.thread_head)
      begin_thread(note, place);
    ++summary.items;
    take_date(summary.dates, note.note_date);
    NoteRef ref = note_ref(note, place.entry, -1, place.record_number);
    count_author(note, ref);
    count_month(note);
    if (thread.fd < 0)
      return;
    Output& out = thread.out;
    if (note.deleted) {
      put_anchor_open(out, "note deleted", place.record_number);
      put_deleted(out, note);
      put(out, "</article>\n");
      return;
    }
    // The heading shows the base note of the walk's context, as the listing does.
    const BaseNoteContext& context = *place.context;
    const NoteKind kind = place.kind;
    const std::string_view status = context.closed              ? "(Closed)"
                                    : context.author_write_only ? "(Author write only)"
                                                                : "";
    put_anchor_open(out, note.closed ? "note closed" : "note", place.record_number);
    put(out, "<h2><a href=\"#r");
    put_number(out, place.record_number);
    put(out, "\">Note ");
    put_number(out, context.shown_number);
    put(out, "</a> [ ");
    if (kind == NoteKind::base) {
      put(out, "BASENOTE");
      if (note.response_count != 0) {
        put(out, " with ");
        put_number(out, note.response_count);
        put(out, " Res");
      }
    } else if (kind == NoteKind::response) {
      put(out, "RESPONSE: ");
      put_number(out, note.note_number);
      put(out, " of ");
      put_number(out, context.response_total);
    } else {
      put_host_text(out, table, note.note_kind.text(), Place::content);
    }
    put(out, " ]");
    if (!status.empty()) {
      put(out, " <span class=\"status\">");
      put(out, status);
      put(out, "</span>");
    }
    put(out, "</h2>\n");
    put_note_body(out, note, text, kind != NoteKind::base);
    put(out, "</article>\n");
  }

  void unreached(const NoteRecord& note, std::int64_t record_number,
                 std::span<const unsigned char> text) {
    if (unreached_count % notes_per_unreached_page == 0) {
      end_unreached_page();
      const std::int64_t page = unreached_count / notes_per_unreached_page + 1;
      if (!open_page(unreached_file, page_name("unreached-", page), PageFrame{board_root, true},
                     {"どのスレッドにもない記事", title}))
        return;
      Output& out = unreached_file.out;
      put_board_heading(out, "");
      put(out, "<h1>どのスレッドにもない記事 ");
      put_number(out, page);
      put(out, "</h1>\n");
    }
    const std::int64_t page = unreached_count / notes_per_unreached_page + 1;
    ++unreached_count;
    ++summary.items;
    take_date(summary.dates, note.note_date);
    NoteRef ref = note_ref(note, -1, page, static_cast<int>(record_number));
    count_author(note, ref);
    if (unreached_file.fd < 0)
      return;
    Output& out = unreached_file.out;
    put_anchor_open(out, note.deleted ? "note deleted" : "note", static_cast<int>(record_number));
    if (note.deleted) {
      put_deleted(out, note);
    } else {
      put(out, "<h2><a href=\"#r");
      put_number(out, record_number);
      put(out, "\">レコード ");
      put_number(out, record_number);
      put(out, "</a> [ ");
      put_host_text(out, table, note.note_kind.text(), Place::content);
      put(out, " ]</h2>\n");
      put_note_body(out, note, text, true);
    }
    put(out, "</article>\n");
  }

  void end_unreached_page() {
    if (unreached_file.fd < 0)
      return;
    close_page(unreached_file, PageFrame{board_root});
  }

  // After the walk: the last pages, then the indexes from the spools.
  const DataSetRun* run_ = nullptr; // the walk's, once it is done

  void finish_board(const DataSetRun& run) {
    run_ = &run;
    end_thread(-1);
    if (index.fd < 0 && errors.error == 0)
      begin_index_page(); // a board without threads still has its (empty) index
    if (index.fd >= 0)
      end_index_page(false);
    end_unreached_page();
    if (errors.error == 0)
      write_author_pages();
    if (errors.error == 0)
      write_month_pages();
    if (errors.error == 0)
      write_board_index();
  }

  // The link to where a note is shown, from a page one folder below the board's.
  void put_note_link(Output& out, const NoteRef& ref) {
    const std::string anchor = "#r" + std::to_string(ref.record);
    if (ref.entry >= 0)
      put_link_open(out, PageFrame{"../"}, {"t", page_name("", ref.entry) + anchor});
    else
      put_link_open(out, PageFrame{"../"}, {page_name("unreached-", ref.unreached_page) + anchor});
    if (ref.title_length == 0)
      put(out, "(無題)");
    put_host_text(out, table, std::string_view(ref.title, ref.title_length), Place::content);
    put(out, "</a>");
  }

  void put_ref_date(Output& out, const NoteRef& ref) {
    put_date(out, PackedDate{ref.year, ref.month, ref.day});
    put(out, " ");
    put_time(out, PackedTime{ref.hours, ref.minutes, 0}, false);
  }

  std::vector<std::uint32_t> sorted_authors() const {
    std::vector<std::uint32_t> order(authors.size());
    for (std::uint32_t i = 0; i < order.size(); ++i)
      order[i] = i;
    std::sort(order.begin(), order.end(),
              [&](std::uint32_t a, std::uint32_t b) { return authors[a] < authors[b]; });
    return order;
  }

  void put_author(Output& out, const std::string& key) {
    const std::size_t nul = key.find('\0');
    put_host_text(out, table, std::string_view(key).substr(0, nul), Place::content);
    put(out, " (");
    put_host_text(out, table, std::string_view(key).substr(nul + 1), Place::content);
    put(out, ")");
  }

  // The indexes by author and by month share their frame: a list page with
  // a row for each bucket (its name linked to its page, and its count), and
  // a page for each bucket that lists its notes.

  // `spool` sorted by bucket into `sorted`, in the order of `order`; false,
  // with the error noted, when a temporary file failed.
  bool sort_spool(Spool& spool, Spool& sorted, const std::vector<std::uint64_t>& counts,
                  const std::vector<std::uint32_t>& order) {
    if (open_spool(sorted, sizeof(NoteRef)) &&
        sort_into_buckets(spool, sorted, counts, order, bucket_of_ref))
      return true;
    note_error(errors, errno, "(temporary file)");
    return false;
  }

  // The list page `file`, titled `heading`, up to the rows of its table.
  bool open_bucket_list(SiteFile& list, std::string_view file, std::string_view heading,
                        std::string_view columns) {
    if (!open_page(list, file, PageFrame{board_root}, {heading, title}))
      return false;
    put_board_heading(list.out, "");
    put(list.out, "<h1>");
    put(list.out, heading);
    put(list.out, "</h1>\n<table>\n<thead><tr>");
    put(list.out, columns);
    put(list.out, "</tr></thead>\n<tbody>\n");
    return true;
  }

  void close_bucket_list(SiteFile& list) {
    put(list.out, "</tbody>\n</table>\n");
    close_page(list, PageFrame{board_root});
  }

  // A bucket's row of the list, and its page `folder`/`file` up to its list
  // of notes, with a link back to the list page `list_file`, `heading`.
  // `put_name` writes the bucket's name, in the row and as the page's heading.
  template <class PutName>
  bool open_bucket_page(SiteFile& list, SiteFile& page, std::string_view folder,
                        const std::string& file, std::uint64_t count, const PageTitle& page_title,
                        std::string_view list_file, std::string_view heading,
                        const PutName& put_name) {
    put(list.out, "<tr><td>");
    put_link_open(list.out, PageFrame{""}, {folder, file});
    put_name(list.out);
    put(list.out, "</a></td><td>");
    put_number(list.out, static_cast<std::int64_t>(count));
    put(list.out, "</td></tr>\n");
    if (!open_page(page, std::string(folder) + "/" + file, PageFrame{inner_root}, page_title))
      return false;
    Output& out = page.out;
    put_set_line_open(out, "掲示板", "../", display_name);
    put(out, " <a href=\"../");
    put(out, list_file);
    put(out, "\">");
    put(out, heading);
    put(out, "</a></p>\n<h1>");
    put_name(out);
    put(out, "</h1>\n<ul class=\"notes\">\n");
    return true;
  }

  void close_bucket_page(SiteFile& page) {
    put(page.out, "</ul>\n");
    close_page(page, PageFrame{inner_root});
  }

  // A note of a bucket's page: its date and its link; when `mark_deleted`,
  // whether it was deleted.
  void put_bucket_note(Output& out, const NoteRef& ref, bool mark_deleted) {
    put(out, "<li>");
    put_ref_date(out, ref);
    put(out, " ");
    put_note_link(out, ref);
    if (mark_deleted && ref.deleted)
      put(out, " (Deleted)");
    put(out, "</li>\n");
  }

  void write_author_pages() {
    const std::vector<std::uint32_t> order = sorted_authors();
    Spool sorted;
    SiteFile list;
    if (!sort_spool(by_author, sorted, author_counts, order) ||
        !open_bucket_list(list, "authors.html", "投稿者一覧",
                          "<th scope=\"col\">投稿者</th><th scope=\"col\">記事数</th>"))
      return;
    std::uint64_t at = 0;
    NoteRef ref;
    for (std::size_t k = 0; k < order.size() && errors.error == 0; ++k) {
      const std::string& key = authors[order[k]];
      const std::uint64_t count = author_counts[order[k]];
      SiteFile page;
      if (!open_bucket_page(list, page, "a", page_name("", static_cast<std::int64_t>(k + 1)), count,
                            {"投稿者", std::string_view(key).substr(0, key.find('\0'))},
                            "authors.html", "投稿者一覧",
                            [&](Output& out) { put_author(out, key); }))
        break;
      for (std::uint64_t i = 0; i < count; ++i, ++at) {
        if (!read_record(sorted, at, &ref)) {
          note_error(errors, EIO, "(temporary file)");
          break;
        }
        put_bucket_note(page.out, ref, true);
      }
      close_bucket_page(page);
    }
    close_bucket_list(list);
  }

  void write_month_pages() {
    std::vector<std::uint32_t> order;
    for (std::uint32_t m = 0; m < month_buckets; ++m)
      if (month_counts[m] > 0)
        order.push_back(m);
    Spool sorted;
    SiteFile list;
    if (!sort_spool(by_month, sorted, month_counts, order) ||
        !open_bucket_list(list, "dates.html", "年月別",
                          "<th scope=\"col\">年月</th><th scope=\"col\">スレッド数</th>"))
      return;
    std::uint64_t at = 0;
    NoteRef ref, head;
    for (const std::uint32_t month : order) {
      if (errors.error != 0)
        break;
      const std::string name = month_name(month);
      SiteFile page;
      if (!open_bucket_page(list, page, "d", name + ".html", month_counts[month], {name, title},
                            "dates.html", "年月別", [&](Output& out) { put(out, name); }))
        break;
      for (std::uint64_t i = 0; i < month_counts[month]; ++i, ++at) {
        if (!read_record(sorted, at, &ref) ||
            !read_record(heads, static_cast<std::uint64_t>(ref.entry), &head)) {
          note_error(errors, EIO, "(temporary file)");
          break;
        }
        put_bucket_note(page.out, head, false);
      }
      close_bucket_page(page);
    }
    close_bucket_list(list);
  }

  void write_board_index() {
    SiteFile page;
    if (!open_page(page, "index.html", PageFrame{board_root}, {"掲示板", display_name}))
      return;
    Output& out = page.out;
    put(out, "<h1>");
    put_host_text(out, table, display_name, Place::content);
    put(out, " ");
    put_host_text(out, table, title, Place::content);
    put(out, "</h1>\n<p>スレッド ");
    put_number(out, summary.threads);
    put(out, "、記事 ");
    put_number(out, summary.items);
    put(out, "</p>\n<ul>\n");
    // Pages `stem`1.html to `stem`N.html, each shown as `label` and its number.
    const auto put_pages = [&](std::string_view stem, std::string_view label, std::int64_t pages) {
      for (std::int64_t p = 1; p <= pages; ++p) {
        put(out, "<li>");
        put_link_open(out, PageFrame{""}, {page_name(stem, p)});
        put(out, label);
        put_number(out, p);
        put(out, "</a></li>\n");
      }
    };
    put_pages("threads-", "スレッド一覧 ", index_page);
    put(out, "<li><a href=\"authors.html\">投稿者一覧</a></li>\n"
             "<li><a href=\"dates.html\">年月別</a></li>\n");
    put_pages("unreached-", "どのスレッドにもない記事 ",
              (unreached_count + notes_per_unreached_page - 1) / notes_per_unreached_page);
    put(out, "</ul>\n");
    put_unread_notice(out, *run_);
    close_page(page, PageFrame{board_root});
  }
};

} // namespace

SetSummary write_board_pages(int dir_fd, Cp932Table& table, const SiteSet& set, SiteErrors& errors,
                             DataSetRun& run) {
  // Off the stack: the printer holds three pages' buffers.
  std::unique_ptr<BoardPrinter> printer(new BoardPrinter(dir_fd, table, set, errors));
  run = walk_note_file(*set.data, WalkDepth::whole_threads, *printer);
  printer->finish_board(run);
  return printer->summary;
}

} // namespace zudezuv::site
