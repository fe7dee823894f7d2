/*
 * Writes the HTML pages of one note board by walking its note file twice. In the first walk
 * ThreadCounter appends a ThreadFacts to a temporary spool for each thread. In the second,
 * BoardPrinter reads those facts back one thread ahead, so that it can write thread pages, rows of
 * the thread index and pages of unreached notes as the notes arrive. Each note also leaves a
 * mention in a spool sorted by date and in a batch for the index of people. finish_board must
 * follow the second walk: it closes the open pages, turns the sorted mentions into month pages and
 * writes the board's own page last, when all totals and ranges are known.
 */
#include "site/note_pages.h"

#include "notes/note_walk.h"
#include "site/html_text.h"
#include "site/mentions.h"
#include "site/people.h"
#include "site/set_pages.h"
#include "site/site_paths.h"

#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

namespace zudezuv::site {
namespace {

// Notes on one page of a thread, threads on one page of the thread index,
// notes on one page of those no thread reaches and of a month.
constexpr std::int64_t notes_per_thread_page = 100;
constexpr std::int64_t threads_per_index_page = 200;
constexpr std::int64_t notes_per_unreached_page = 100;
constexpr std::int64_t notes_per_month_page = 500;

// Arrays compare element by element from the front, so the year decides first, then the month,
// then the day: 1995-12-31 comes before 1996-01-01 although its month and day are larger. Equal
// dates are not before each other.
bool before(const PackedDate& a, const PackedDate& b) {
  return std::array{a.year, a.month, a.day} < std::array{b.year, b.month, b.day};
}

// What the first walk learns of each thread, in the order of the threads:
// the second writes its pages knowing how many notes it has and which
// thread comes after it.
struct ThreadFacts {
  // -1 means that no thread has begun; end_thread appends nothing while it stands.
  std::int64_t entry = -1;
  std::int64_t notes = 0;
  PackedDate first{}, last{};
};

// The first walk: each thread's notes counted, without their texts.
struct ThreadCounter {
  // The caller's spool, which must be open before the walk. The facts go in as raw bytes and
  // BoardPrinter::read_thread takes them out in the same order.
  Spool& threads;
  bool failed = false;
  ThreadFacts current;

  static constexpr NoteHooks hooks{};

  bool stopped() const { return failed; }
  void data_set(const NoteDataSet&) {}

  // Appends the facts gathered so far. A thread's end shows only when the next head arrives, so
  // note() calls this at each head, and the caller must call it once more after the walk or the
  // last thread would be lost.
  void end_thread() {
    if (current.entry >= 0 && !append(threads, &current))
      failed = true;
  }

  void note(const NoteRecord& note, const NotePlace& place, std::span<const unsigned char>) {
    if (place.thread_head) {
      end_thread();
      // The count starts at 0 because the increment below counts the head too. Both dates start as
      // the head's own and are widened from there; notes need not come in date order, so each one
      // is checked against both ends.
      current = {place.entry, 0, note.note_date, note.note_date};
    }
    ++current.notes;
    if (before(note.note_date, current.first))
      current.first = note.note_date;
    if (before(current.last, note.note_date))
      current.last = note.note_date;
  }
};

// Lines of the listing's text rules: a line ends at CR LF; it is cut at its
// first NUL; an LF not preceded by CR is dropped, and so is a CR that is the
// text's very last byte. The lines are joined by line ends. Also gives, to
// `plain` when asked, the text's lines in UTF-8.
void put_note_text(Output& out, Cp932Table& table, std::span<const unsigned char> text,
                   std::string* plain) {
  const auto* p = text.data();
  const std::size_t n = text.size();
  // The next `c` at or after `from` and before `to`, or `to`.
  const auto find = [p](std::size_t from, std::size_t to, int c) {
    // The test for an empty range matters: the search for an LF below runs even for an empty text,
    // whose data pointer may be null, and the scans that go on at one past a hit may start right
    // at the end.
    const void* at = from < to ? std::memchr(p + from, c, to - from) : nullptr;
    return at != nullptr ? static_cast<std::size_t>(static_cast<const unsigned char*>(at) - p) : to;
  };
  // Most texts hold no NUL and no LF but those of their CR LFs, and do not
  // end in a lone CR: such a text is its lines with CR LF as the line end,
  // taken in one piece (but for a last CR LF, which ends no line of its own).
  bool plain_lines = n > 0 && p[n - 1] != '\r' && find(0, n, '\0') == n;
  // Every LF must have a CR just before it; the first that has none sends the text to the slow
  // path. An empty text goes there too and writes nothing, since its loop never starts.
  for (std::size_t lf = find(0, n, '\n'); plain_lines && lf < n; lf = find(lf + 1, n, '\n'))
    plain_lines = lf > 0 && p[lf - 1] == '\r';
  if (plain_lines) {
    // Takes off a single final CR LF, no more. A, CR LF, CR LF is 5 bytes and keeps 3, so the
    // empty second line still shows as a line end, as it does on the slow path.
    const std::size_t length = n >= 2 && p[n - 2] == '\r' && p[n - 1] == '\n' ? n - 2 : n;
    HostTextStream stream;
    put_host_piece(out, table, stream, text.first(length), Breaks::line_end);
    end_host_text(out, table, stream, Breaks::line_end);
    if (plain != nullptr)
      append_utf8(*plain, table, text.first(length));
    return;
  }
  // One round for each line. For A LF B CR LF C the first line spans bytes 0 to 3 and gives the
  // pieces A and B, written as AB; the second starts at byte 5 and gives C, so the result is AB, a
  // line end, then C.
  std::size_t start = 0;
  bool first = true;
  while (start < n) {
    // The line ends at the first CR that an LF follows; a lone CR is part
    // of it.
    std::size_t end = find(start, n, '\r');
    while (end < n && !(end + 1 < n && p[end + 1] == '\n'))
      end = find(end + 1, n, '\r');
    // Skips both bytes of the CR LF. When these end the text, start becomes n and the loop stops
    // without writing an empty last line.
    const std::size_t next = end < n ? end + 2 : n;
    std::size_t stop = end;
    // stop equals n just when no CR LF ended this line, so a CR dropped here is the last byte of
    // the whole text. A lone CR further in stays part of its line.
    if (stop == n && stop > start && p[stop - 1] == '\r')
      --stop;
    // The cut shortens what is written of this line but leaves next alone, so the lines after it
    // still come out.
    stop = find(start, stop, '\0');
    if (!first) {
      put(out, '\n');
      if (plain != nullptr)
        *plain += '\n';
    }
    first = false;
    // The pieces between the LFs that no CR comes before, which are dropped.
    HostTextStream stream;
    // find returns stop when no LF is left, which marks the last piece. If an LF was the line's
    // last byte, that last piece is empty. The stream is kept across the pieces and ended once for
    // the line, so that dropping an LF does not end the text.
    for (std::size_t from = start;;) {
      const std::size_t lf = find(from, stop, '\n');
      const std::span<const unsigned char> piece(p + from, lf - from);
      put_host_piece(out, table, stream, piece, Breaks::none);
      if (plain != nullptr)
        append_utf8(*plain, table, piece);
      if (lf == stop)
        break;
      from = lf + 1;
    }
    end_host_text(out, table, stream, Breaks::none);
    start = next;
  }
}

// Receives the second walk. A thread page, a thread index page and a page of unreached notes can
// be open at the same time, each in its own SiteFile, and a negative fd means that none is open.
// When a page cannot be opened its notes are still counted and mentioned, but not written.
struct BoardPrinter : SetPages {
  using SetPages::SetPages;

  std::string display_name;
  std::string title;
  std::string text_file; // NAME.CMP's name, as the host has it

  // The threads as the first walk found them: the one being written and
  // the one after it.
  Spool threads;
  ThreadFacts this_thread, next_thread;
  bool more_threads = false;
  // The entry of the thread before this one, or -1 when there is none to link back to.
  std::int64_t previous_entry = -1;
  // Counts threads from 0; it starts at -1 because begin_thread raises it before use.
  std::int64_t thread_ordinal = -1;
  bool thread_closed = false;
  bool thread_author_only = false;
  std::string thread_title;

  // The thread page being written, its number and the note's place.
  SiteFile thread;
  std::int64_t thread_page_number = 0;
  std::int64_t ordinal = 0;

  // The thread index page being written, and the range of each page.
  SiteFile index;
  // Grows by one with each index page, so its size is also the number of the current page, counted
  // from 1.
  std::vector<PageRange> index_pages;

  // Notes no thread reaches.
  SiteFile unreached_file;
  std::int64_t unreached_count = 0;

  // Every note under its month, sorted by date and time after the walk;
  // every note under its writer, for the index of people.
  SortedSpool by_month{sizeof(Mention), 1 << 20};
  std::array<std::int64_t, month_buckets> month_counts{};
  std::uint64_t mentions = 0;
  // Optional because the inherited constructor has no index of people to give it.
  // write_board_pages fills it before the walk; mention and finish_board use it without a check.
  std::optional<MentionBatch> people;
  PersonLinks person_links;

  // For the search index, the text of a note in UTF-8.
  std::string plain;

  // This walk asks for the notes no thread reaches as well; ThreadCounter does not ask and has no
  // method to take them.
  static constexpr NoteHooks hooks{.unreached = true};

  // Reads errno as it stands, so call it straight after the operation that failed, before anything
  // else can change it.
  void temporary_failed() { note_error(errors, errno, "(temporary file)"); }

  bool read_thread(ThreadFacts& facts) { return read_next(threads, &facts); }

  void data_set(const NoteDataSet& notes) {
    display_name = notes.display_name;
    title = notes.note_file_title;
    summary.display_name = display_name;
    summary.title = title;
    // When the path has no slash, rfind gives npos, and adding 1 wraps round to 0, so the whole
    // path is taken as the name.
    const std::string_view cmp = set.files[note_file::note_text_file].path;
    text_file = cmp.substr(cmp.rfind('/') + 1);
    // The first walk left the spool at its end. It must be rewound, and the first thread's facts
    // read ahead, before the first head reaches begin_thread.
    if (!rewind_spool(threads))
      temporary_failed();
    more_threads = read_thread(next_thread);
  }

  // The board's name and title, linked to its index.
  void put_board_line(SiteFile& page, bool meta = false) {
    put_set_line_open(page, "掲示板", display_name, meta);
    put(page.out, " ");
    put_host(page.out, title);
    put(page.out, "</p>\n");
  }

  void put_board_title(Output& out) {
    put(out, "掲示板 ");
    put_host_title(out, display_name);
  }

  // The link to a writer's page, showing the ID.
  void put_person_link(SiteFile& page, std::string_view id) {
    person_links.put_open(page.out, frame(page), id);
    if (id.empty())
      put(page.out, "(ID なし)");
    put_host(page.out, id);
    put(page.out, "</a>");
  }

  void begin_index_page() {
    // Added before the page is opened, so that the number is right and put_index_row has a range
    // to extend even if opening fails.
    index_pages.emplace_back();
    const std::int64_t number = static_cast<std::int64_t>(index_pages.size());
    if (!open_page(index, thread_index_page(folder, number), [&](Output& out) {
          put(out, "スレッド一覧 ");
          put_number(out, number);
          put(out, " ページ — ");
          put_board_title(out);
        }))
      return;
    Output& out = index.out;
    put_board_line(index);
    put(out, "<h1>スレッド一覧 <span class=\"part\">");
    put_number(out, number);
    put(out, " ページ</span></h1>\n<table class=\"list\">\n<thead><tr><th scope=\"col\">番号</th>"
             "<th scope=\"col\">タイトル</th><th scope=\"col\">状態</th><th scope=\"col\">記事</th>"
             "<th scope=\"col\">期間</th><th scope=\"col\">投稿者</th></tr></thead>\n<tbody>\n");
  }

  void end_index_page(bool more) {
    Output& out = index.out;
    put(out, "</tbody>\n</table>\n");
    const std::int64_t number = static_cast<std::int64_t>(index_pages.size());
    // put_step_nav leaves out a step whose path is empty, so the first page gets no link back and
    // the last none forward.
    put_step_nav(out, frame(index), "スレッド一覧のページ",
                 number > 1 ? thread_index_page(folder, number - 1) : std::string(),
                 {{path("index.html"), "掲示板の目次"}},
                 more ? thread_index_page(folder, number + 1) : std::string());
    close_page(index);
  }

  // The thread's status in words, with the listing's mark.
  void put_status(Output& out, bool closed, bool author_only) {
    // A thread that is both closed and open to its author alone is shown as closed; one that is
    // neither gets no mark.
    if (closed)
      put(out, "<span class=\"status\"><span aria-hidden=\"true\">% </span>閉じたスレッド</span>");
    else if (author_only)
      put(out, "<span class=\"status\">作者だけが書けるスレッド</span>");
  }

  void put_index_row(const NoteRecord& head) {
    // thread_ordinal must already be this thread's. With 200 threads to a page, ordinals 0 to 199
    // fill page 1 and ordinal 200 opens page 2. The old page is ended first, while index_pages
    // still has its number as its size.
    if (thread_ordinal % threads_per_index_page == 0) {
      if (index.fd >= 0)
        end_index_page(true);
      begin_index_page();
    }
    index_pages.back().take(head.note_number + 1, this_thread.first, this_thread.last);
    if (index.fd < 0)
      return;
    Output& out = index.out;
    put(out, "<tr><td data-label=\"番号\">");
    put_number(out, head.note_number + 1);
    put(out, "</td><td data-label=\"タイトル\">");
    put_link_open(out, frame(index), thread_page(folder, this_thread.entry, 1));
    if (head.title.text().empty())
      put(out, "(無題)");
    put_host(out, head.title.text());
    put(out, "</a></td><td data-label=\"状態\">");
    put_status(out, head.closed, head.author_write_only);
    put(out, "</td><td data-label=\"記事\">");
    put_number(out, this_thread.notes);
    put(out, "</td><td data-label=\"期間\">");
    put_date_range(out, this_thread.first, this_thread.last);
    put(out, "</td><td data-label=\"投稿者\">");
    put_person_link(index, head.author_id.text());
    put(out, "</td></tr>\n");
  }

  std::int64_t thread_pages() const { return pages_of(this_thread.notes, notes_per_thread_page); }

  // Written at the top and the bottom of each thread page, with different labels to tell the two
  // apart. It relies on this_thread, previous_entry, next_thread and thread_ordinal all belonging
  // to the page being written.
  void put_thread_nav(bool top) {
    Output& out = thread.out;
    put_page_links(thread, top ? "スレッドのページ（上）" : "スレッドのページ（下）",
                   thread_page_number, thread_pages(),
                   [&](std::int64_t n) { return thread_page(folder, this_thread.entry, n); });
    put(out, top ? "<nav class=\"threads\" aria-label=\"スレッドの移動（上）\"><ul>"
                 : "<nav class=\"threads\" aria-label=\"スレッドの移動（下）\"><ul>");
    const PageFrame& here = frame(thread);
    if (previous_entry >= 0) {
      put(out, "<li>");
      put_link_open(out, here, thread_page(folder, previous_entry, 1));
      put(out, "前のスレッド</a></li>");
    }
    put(out, "<li>");
    put_link_open(out, here,
                  thread_index_page(folder, thread_ordinal / threads_per_index_page + 1));
    put(out, "スレッド一覧</a></li>");
    if (more_threads) {
      put(out, "<li>");
      put_link_open(out, here, thread_page(folder, next_thread.entry, 1));
      put(out, "次のスレッド</a></li>");
    }
    put(out, "</ul></nav>\n");
  }

  // Does nothing when no page is open, so it can be called before the first page and again at the
  // end. The lower navigation is built from the thread's state, so this must run before that state
  // moves on to the next thread or page.
  void close_thread_page() {
    if (thread.fd < 0)
      return;
    put(thread.out, "</div>\n");
    put_thread_nav(false);
    close_page(thread);
  }

  void open_thread_page() {
    ++thread_page_number;
    const std::int64_t pages = thread_pages();
    if (!open_page(thread, thread_page(folder, this_thread.entry, thread_page_number),
                   [&](Output& out) {
                     put(out, "スレッド「");
                     put_host_title(out, thread_title);
                     put(out, "」");
                     if (pages > 1) {
                       put(out, " ");
                       put_number(out, thread_page_number);
                       put(out, "/");
                       put_number(out, pages);
                       put(out, " ページ");
                     }
                     put(out, " — ");
                     put_board_title(out);
                   }))
      return;
    Output& out = thread.out;
    put_board_line(thread, true);
    put_thread_nav(true);
    // Pagefind indexes what is inside this element and skips the rest of the page, so both
    // navigations stay outside it. close_thread_page writes the closing tag.
    put(out, "<div data-pagefind-body>\n<h1>");
    if (thread_title.empty())
      put(out, "(無題)");
    put_host(out, thread_title);
    put(out, "</h1>\n<p class=\"about\">記事 ");
    put_number(out, this_thread.notes);
    put(out, " 件、");
    put_date_range(out, this_thread.first, this_thread.last);
    if (pages > 1) {
      put(out, "、");
      put_number(out, pages);
      put(out, " ページのうち ");
      put_number(out, thread_page_number);
      put(out, " ページ目（");
      // The range of notes on this page. In a thread of 250 notes, page 3 starts at 2 * 100 + 1 =
      // 201 and ends at the smaller of 300 and 250, giving 201–250.
      put_number(out, (thread_page_number - 1) * notes_per_thread_page + 1);
      put(out, "–");
      put_number(out, std::min(thread_page_number * notes_per_thread_page, this_thread.notes));
      put(out, "）");
    }
    if (thread_closed || thread_author_only) {
      put(out, "。");
      put_status(out, thread_closed, thread_author_only);
      put(out, thread_closed ? "：このスレッドには書き込めません" : "");
    }
    put(out, "</p>\n");
  }

  void begin_thread(const NoteRecord& head, const NotePlace& place) {
    // The last page of the old thread is closed while this_thread and next_thread still describe
    // it and its successor; only then does the old entry become the previous one. Before the first
    // thread no page is open, so previous_entry stays -1.
    if (thread.fd >= 0) {
      close_thread_page();
      previous_entry = this_thread.entry;
    }
    // The first walk found the same threads, unless the files changed
    // between the two: then the thread is taken as it comes.
    if (more_threads) {
      this_thread = next_thread;
      more_threads = read_thread(next_thread);
    } else {
      // Without facts from the first walk, the thread is taken to have one note, dated as its
      // head.
      this_thread = {place.entry, 1, head.note_date, head.note_date};
    }
    // The entry that this walk reports replaces the spooled one, so page names and mentions agree
    // with the thread really being read.
    this_thread.entry = place.entry;
    ++thread_ordinal;
    ++summary.threads;
    ordinal = 0;
    thread_page_number = 0;
    thread_closed = head.closed;
    thread_author_only = head.author_write_only;
    thread_title = head.title.text();
    // Comes last because the row uses the new ordinal, the new facts and the head's fields.
    put_index_row(head);
  }

  // The mention of a note, spooled for its month and its writer.
  void mention(const NoteRecord& note, MentionKind kind, std::int64_t where, std::int64_t page,
               std::int64_t anchor) {
    Mention m;
    // A running number over all mentions, in the order the walk gives the notes, threaded and
    // unreached alike.
    m.order = mentions++;
    m.kind = kind;
    m.where = where;
    m.page = static_cast<std::int32_t>(page);
    m.anchor = static_cast<std::int32_t>(anchor);
    m.deleted = note.deleted;
    set_when(m, note.note_date, note.note_time);
    set_text(m.id, m.id_length, note.author_id.text());
    set_text(m.handle, m.handle_length, note.author_name.text());
    set_text(m.text, m.text_length, note.title.text());
    // write_month_pages takes exactly this many mentions from the sorted spool for each month, so
    // every mention added to by_month must be counted here once.
    ++month_counts[static_cast<std::size_t>(month_bucket(note.note_date))];
    // The key is made from the mention itself, so it has to come after the date and time are set
    // and before the mention is added to the spool that sorts by it.
    m.key = by_date(m);
    if (!by_month.add(&m) || !people->add(m))
      temporary_failed();
  }

  // What a note says of itself: its title, kind, writer, date and size,
  // then its text, or that the text is missing.
  void put_note_fields(SiteFile& page, const NoteRecord& note, NoteKind kind) {
    Output& out = page.out;
    put(out, "<dl class=\"heading\">\n<dt>件名</dt><dd>");
    if (note.title.text().empty())
      put(out, "(無題)");
    put_host(out, note.title.text());
    put(out, "</dd>\n<dt>種類</dt><dd>");
    // A note that is neither a base note nor a response shows its own kind text, in quotation
    // marks.
    if (kind == NoteKind::base) {
      put(out, "親記事");
    } else if (kind == NoteKind::response) {
      put(out, "返信（返信番号 ");
      put_number(out, note.note_number);
      put(out, "）");
    } else {
      put(out, "「");
      put_host(out, note.note_kind.text());
      put(out, "」");
    }
    put(out, "</dd>\n<dt>投稿者</dt><dd>");
    put_person_link(page, note.author_id.text());
    put(out, " (");
    put_host(out, note.author_name.text());
    put(out, ")</dd>\n");
    if (!note.deleted) {
      put(out, "<dt>サイズ</dt><dd>");
      put_number(out, note.text_length);
      put(out, " バイト</dd>\n");
    }
    put(out, "</dl>\n");
  }

  void put_text(SiteFile& page, const NoteRecord& note, std::span<const unsigned char> text) {
    Output& out = page.out;
    // Fewer bytes were found than the record promises. The notice tells a text that is wholly
    // missing from one cut short; in the second case the bytes that are there still follow it.
    if (text.size() < note.text_length) {
      put(out, "<p class=\"missing\">");
      if (text.empty()) {
        put(out, "本文（");
        put_number(out, note.text_length);
        put(out, " バイト）は ");
        put_host(out, text_file);
        put(out, " にありません。");
      } else {
        put(out, "本文 ");
        put_number(out, note.text_length);
        put(out, " バイトのうち、");
        put_host(out, text_file);
        put(out, " にあるのは始めの ");
        put_number(out, static_cast<std::int64_t>(text.size()));
        put(out, " バイトだけです。");
      }
      put(out, "</p>\n");
    }
    if (text.empty())
      return;
    put(out, "<div class=\"text\">");
    // put_note_text appends, so the previous note's text must be cleared first. The buffer is a
    // member so that its memory can serve again for the next note.
    plain.clear();
    put_note_text(out, table, text, options.search ? &plain : nullptr);
    put(out, "</div>\n");
    if (options.search) {
      // The title goes after the text on a line of its own, so the search form covers both.
      append_utf8(plain += '\n', table,
                  std::span(reinterpret_cast<const unsigned char*>(note.title.text().data()),
                            note.title.text().size()));
      put_search_form(out, plain);
    }
  }

  // A note's heading: its number in the thread (its anchor, linked to
  // itself), its date and its writer.
  void put_note_heading(SiteFile& page, std::string_view id, const std::string& anchor,
                        const NoteRecord& note) {
    Output& out = page.out;
    put(out, "<h2 id=\"");
    put(out, anchor);
    put(out, "\"><a class=\"num\" href=\"#");
    put(out, anchor);
    put(out, "\">");
    put(out, id);
    put(out, "</a> <span class=\"when\">");
    put_date(out, note.note_date);
    put(out, " ");
    put_time(out, note.note_time, false);
    put(out, "</span> <span class=\"who\">");
    put_host(out, note.author_id.text());
    put(out, "</span>");
    if (note.deleted)
      put(out, " <span class=\"deleted\">削除された記事</span>");
    put(out, "</h2>\n");
  }

  // The order matters: a head first sets up its thread and resets ordinal to 0, then the note is
  // counted, then a page is opened if one is due, and only then can the mention carry the right
  // page and place.
  void note(const NoteRecord& note, const NotePlace& place, std::span<const unsigned char> text) {
    if (place.thread_head)
      begin_thread(note, place);
    ++summary.items;
    take_date(summary.dates, note.note_date);
    ++ordinal;
    // Notes 1, 101, 201 and so on each begin a page. For a thread's first note begin_thread has
    // already closed the old page, so the close here does nothing.
    if ((ordinal - 1) % notes_per_thread_page == 0) {
      close_thread_page();
      open_thread_page();
    }
    // Recorded before the check for an open page, and for deleted notes too. The ordinal given
    // here is the one note_anchor gets below, so links from the month pages meet the heading.
    mention(note, MentionKind::note, this_thread.entry, thread_page_number, ordinal);
    if (thread.fd < 0)
      return;
    Output& out = thread.out;
    put(out, note.deleted ? "<article class=\"note deleted\">\n" : "<article class=\"note\">\n");
    const std::string number = std::to_string(ordinal) + " / " + std::to_string(this_thread.notes);
    put_note_heading(thread, number, note_anchor(ordinal), note);
    put_note_fields(thread, note, place.kind);
    if (note.deleted)
      put(out, "<p class=\"deleted\">この記事は削除されています。</p>\n");
    else
      put_text(thread, note, text);
    put(out, "</article>\n");
  }

  void unreached(const NoteRecord& note, std::int64_t record_number,
                 std::span<const unsigned char> text) {
    // Taken before the count goes up: counts 0 to 99 give page 1 and count 100 gives page 2.
    const std::int64_t page = unreached_count / notes_per_unreached_page + 1;
    if (unreached_count % notes_per_unreached_page == 0) {
      // Does nothing before the first page. Later the count is still that of the notes already
      // written, so the page being ended works out its own number.
      end_unreached_page(true);
      if (open_page(unreached_file, unreached_page(folder, page), [&](Output& out) {
            put(out, "どのスレッドにもない記事 ");
            put_number(out, page);
            put(out, " ページ — ");
            put_board_title(out);
          })) {
        Output& out = unreached_file.out;
        put_board_line(unreached_file, true);
        put(out, "<div data-pagefind-body>\n<h1>どのスレッドにもない記事 <span class=\"part\">");
        put_number(out, page);
        put(out, " ページ</span></h1>\n<p class=\"about\">どのスレッドからもたどれない、"
                 "索引ファイルのレコードです。見出しの番号はレコード番号です。</p>\n");
      }
    }
    ++unreached_count;
    ++summary.items;
    take_date(summary.dates, note.note_date);
    // Unreached notes have no thread, so the page number goes where a thread's entry would, and
    // the record number serves as the anchor, matching record_anchor below.
    mention(note, MentionKind::unreached, page, 0, record_number);
    if (unreached_file.fd < 0)
      return;
    Output& out = unreached_file.out;
    put(out, note.deleted ? "<article class=\"note deleted\">\n" : "<article class=\"note\">\n");
    put_note_heading(unreached_file, "レコード " + std::to_string(record_number),
                     record_anchor(record_number), note);
    put_note_fields(unreached_file, note, kind_of(note));
    if (note.deleted)
      put(out, "<p class=\"deleted\">この記事は削除されています。</p>\n");
    else
      put_text(unreached_file, note, text);
    put(out, "</article>\n");
  }

  void end_unreached_page(bool more) {
    if (unreached_file.fd < 0)
      return;
    // The page of the last note written. At the turn to page 2 the count is 100, and (100 - 1) /
    // 100 + 1 is 1; at the end of 150 notes it is 2.
    const std::int64_t page = (unreached_count - 1) / notes_per_unreached_page + 1;
    put(unreached_file.out, "</div>\n");
    put_step_nav(unreached_file.out, frame(unreached_file), "ページ",
                 page > 1 ? unreached_page(folder, page - 1) : std::string(),
                 {{path("index.html"), "掲示板の目次"}},
                 more ? unreached_page(folder, page + 1) : std::string());
    close_page(unreached_file);
  }

  // After the walk: the last pages, then the indexes by month and the
  // board's own page, which ends with what of its files could not be read.
  const DataSetRun* run_ = nullptr;
  // Runs once, after the walk. The month pages need every mention, and the board's page needs the
  // final totals and index ranges, so it is written last. Each of these steps is skipped once an
  // error is recorded. The run is kept by pointer and read by write_board_index during this call.
  void finish_board(const DataSetRun& run) {
    run_ = &run;
    if (!people->flush())
      temporary_failed();
    close_thread_page();
    if (index.fd < 0 && errors.error == 0)
      begin_index_page(); // a board without threads still has its (empty) index
    if (index.fd >= 0)
      end_index_page(false);
    end_unreached_page(false);
    if (errors.error == 0)
      write_month_pages();
    if (errors.error == 0)
      write_board_months();
    if (errors.error == 0)
      write_board_index();
  }

  std::string month_path(int bucket, std::int64_t page) const {
    return month_page(folder, bucket_year(bucket), bucket_month(bucket), page);
  }

  // A month's notes in date order, in pages, each linked where it is shown.
  void write_month_pages() {
    // Adding ends here; the mentions can be read in sorted order only after this has succeeded.
    if (!by_month.finish()) {
      temporary_failed();
      return;
    }
    Mention m;
    // One mention is always held ready in m. It carries over from page to page and month to month,
    // because the loops below decide by count, not by looking at its date, where a page ends.
    bool have = by_month.next(&m);
    int previous = -1;
    for (int bucket = 0; bucket < month_buckets && errors.error == 0; ++bucket) {
      const std::int64_t count = month_counts[static_cast<std::size_t>(bucket)];
      if (count == 0)
        continue;
      // previous and following are the nearest months that have notes, so the navigation skips
      // empty months; previous is -1 for the first one.
      const int following = next_month(month_counts, bucket);
      const std::int64_t pages = pages_of(count, notes_per_month_page);
      for (std::int64_t page = 1; page <= pages && errors.error == 0; ++page) {
        SiteFile file;
        const int year = bucket_year(bucket), month = bucket_month(bucket);
        if (!open_page(file, month_path(bucket, page), [&](Output& out) {
              put_number(out, year);
              put(out, "年");
              put_number(out, month);
              put(out, "月の記事 — ");
              put_board_title(out);
            }))
          return;
        Output& out = file.out;
        put_board_line(file);
        put(out, "<h1>");
        put_number(out, year);
        put(out, "年");
        put_number(out, month);
        put(out, "月の記事</h1>\n<p class=\"about\">");
        put_number(out, count);
        put(out, " 件、日付と時刻の順。</p>\n");
        put_month_nav(file, previous, following);
        put_page_links(file, "この月のページ", page, pages,
                       [&](std::int64_t n) { return month_path(bucket, n); });
        put(out, "<ol class=\"mentions\">\n");
        const std::int64_t on_page =
            std::min(notes_per_month_page, count - (page - 1) * notes_per_month_page);
        for (std::int64_t i = 0; i < on_page && have; ++i) {
          put_month_row(file, m);
          have = by_month.next(&m);
        }
        put(out, "</ol>\n");
        close_page(file);
      }
      previous = bucket;
    }
    // next gives false both at the end and on a failed read, so the two are told apart here, after
    // the loops.
    if (by_month.failed())
      temporary_failed();
  }

  void put_month_row(SiteFile& file, const Mention& m) {
    Output& out = file.out;
    put(out, "<li><span class=\"when\">");
    put_date(out, m.date());
    put(out, " ");
    put_time(out, m.time(), false);
    put(out, "</span> ");
    put_link_open(out, frame(file), mention_path(m, folder));
    if (m.text_text().empty())
      put(out, "(無題)");
    put_host(out, m.text_text());
    put(out, "</a> <span class=\"who\">");
    put_person_link(file, m.id_text());
    put(out, " (");
    put_host(out, m.handle_text());
    put(out, ")</span>");
    if (m.deleted)
      put(out, " <span class=\"deleted\">削除</span>");
    put(out, "</li>\n");
  }

  void write_board_months() {
    write_months_index(
        month_counts, [&](Output& out) { put_board_title(out); },
        [&](SiteFile& page) { put_board_line(page); }, "記事");
  }

  void write_board_index() {
    SiteFile page;
    if (!open_page(page, path("index.html"), [&](Output& out) { put_board_title(out); }))
      return;
    Output& out = page.out;
    const PageFrame& here = frame(page);
    put(out, "<p class=\"set\">掲示板</p>\n<h1>");
    put_host(out, display_name);
    put(out, " <span class=\"subtitle\">");
    put_host(out, title);
    put(out, "</span></h1>\n<p class=\"about\">スレッド ");
    put_number(out, summary.threads);
    put(out, "、記事 ");
    put_number(out, summary.items);
    // A board without notes has no dates, so the range is left out.
    if (summary.dates.any) {
      put(out, "、");
      put_date_range(out, summary.dates.first, summary.dates.last);
    }
    put(out, "</p>\n");
    put_export_links(page);
    put(out, "<h2>スレッド一覧</h2>\n");
    put_ranges(page, "番号", index_pages,
               [&](std::int64_t p) { return thread_index_page(folder, p); });
    put(out, "<h2>ほかの一覧</h2>\n<ul>\n<li>");
    put_link_open(out, here, months_page(folder));
    put(out, "年月別の記事</a></li>\n");
    const std::int64_t unreached_pages =
        (unreached_count + notes_per_unreached_page - 1) / notes_per_unreached_page;
    for (std::int64_t p = 1; p <= unreached_pages; ++p) {
      put(out, "<li>");
      put_link_open(out, here, unreached_page(folder, p));
      put(out, "どのスレッドにもない記事 ");
      put_number(out, (p - 1) * notes_per_unreached_page + 1);
      put(out, "–");
      put_number(out, std::min(p * notes_per_unreached_page, unreached_count));
      put(out, "</a></li>\n");
    }
    put(out, "</ul>\n");
    put_unread_notice(out, *run_);
    close_page(page);
  }
};

} // namespace

// Returns an empty summary and leaves run unset if the temporary spool cannot be opened or
// written. Otherwise run receives the result of the second walk, and failures while writing pages
// are left in errors for the caller to check.
SetSummary write_board_pages(int dir_fd, Cp932Table& table, const SiteSet& set, std::size_t index,
                             const SiteOptions& options, PeopleIndex& people, SiteErrors& errors,
                             DataSetRun& run) {
  // Off the stack: the printer holds four pages' buffers.
  std::unique_ptr<BoardPrinter> printer(new BoardPrinter(dir_fd, table, set, options, errors));
  printer->people.emplace(people, index);
  if (!open_spool(printer->threads, sizeof(ThreadFacts))) {
    note_error(errors, errno, "(temporary file)");
    return {};
  }
  ThreadCounter counter{printer->threads, false, {}};
  // Follows thread links without taking the texts, which the counts and dates do not need; the
  // second walk goes through the threads whole.
  walk_note_file(*set.data, WalkDepth::thread_links, counter);
  counter.end_thread();
  if (counter.failed) {
    note_error(errors, errno, "(temporary file)");
    return {};
  }
  run = walk_note_file(*set.data, WalkDepth::whole_threads, *printer);
  printer->finish_board(run);
  return printer->summary;
}

} // namespace zudezuv::site
