/*
 * Collects mentions of people from many data sets, sorts them on disk, and then turns the sorted
 * stream into one run of pages per ID and an index of the IDs. A MentionBatch stamps each mention
 * with a sort key and passes full batches under a lock to the one spool that PeopleIndex owns.
 * write_people_pages reads the spool back in order, and PeopleWriter starts a new person whenever
 * the ID changes. Batches must be flushed before that reading starts, since it takes no lock.
 * PersonLinks stands apart and only caches links to these pages.
 */
#include "site/people.h"

#include "site/html_text.h"
#include "site/mentions.h"
#include "site/page.h"
#include "site/site_paths.h"

#include <cstring>
#include <functional>
#include <mutex>

namespace zudezuv::site {
namespace {

// Mentions on one page of a person, people on one page of the index.
constexpr std::int64_t mentions_per_page = 200;
constexpr std::int64_t people_per_page = 500;
// Names of a person shown in the index; more are only said to be there.
constexpr std::size_t names_shown = 3;

// A mention's `order` while the people are sorted: its data set's place in
// the site, then its place in the data set.
constexpr int set_bits = 24;

// The key that sorts mentions by ID (its bytes, then its length), then in
// the order of the data sets and their walks.
SortKey by_person(const Mention& m) {
  // The first byte of the ID ends in the highest bits, so comparing the integers compares the
  // bytes in order. Short IDs are filled with zero bytes at the end. The array may hold at most
  // eight bytes, or the first ones would be shifted out.
  std::uint64_t id = 0;
  for (std::size_t i = 0; i < sizeof m.id; ++i)
    id = id << 8 | static_cast<unsigned char>(i < m.id_length ? m.id[i] : 0);
  // The length takes bits 60 to 63 and tells a short ID from one that really ends in zero bytes.
  // The data set's place begins at bit 40 of `order`, so the two stay apart only for places below
  // 2^20. An ID of 6 bytes in set 3, fifth mention, gives 6<<60 | 3<<40 | 4.
  return {id, std::uint64_t{m.id_length} << 60 | m.order};
}

} // namespace

// Shared by the batches of all printers; `mutex` guards both the spool and `failed` while they are
// filled.
struct PeopleIndex::Sorted {
  std::mutex mutex;
  SortedSpool spool{sizeof(Mention)};
  // Once set it stays set, so one lost mention keeps any people pages from being written.
  bool failed = false;
};

PeopleIndex::PeopleIndex() : sorted(std::make_unique<Sorted>()) {}
// Defined here, where Sorted is a complete type, as the owning pointer needs to delete it.
PeopleIndex::~PeopleIndex() = default;

namespace {
// Mentions held before the lock is taken, so that printers meet at the mutex once per batch and
// not once per mention.
constexpr std::size_t batch_size = 2048;
} // namespace

// The data set's place fills the top 24 bits of `order`, which leaves 40 bits for the count of
// mentions within the set.
MentionBatch::MentionBatch(PeopleIndex& people, std::size_t set_index)
    : people_(people), set_order_(static_cast<std::uint64_t>(set_index) << (64 - set_bits)) {
  held_.reserve(batch_size);
}

// A failure shows only when a batch fills up, so true does not mean that `m` has reached the
// spool. The last, partly filled batch goes nowhere until the caller calls flush().
bool MentionBatch::add(Mention m) {
  // `order` has to be set before the key is made, as by_person reads it.
  m.order = set_order_ | next_++;
  m.key = by_person(m);
  held_.push_back(m);
  return held_.size() < batch_size || flush();
}

// The result covers the whole index: a batch whose own mentions all went in still gets false if
// another batch failed earlier. The held mentions are dropped either way, so a failed flush cannot
// be repeated.
bool MentionBatch::flush() {
  PeopleIndex::Sorted& sorted = *people_.sorted;
  const std::lock_guard lock(sorted.mutex);
  for (const Mention& m : held_)
    if (!sorted.spool.add(&m))
      sorted.failed = true;
  held_.clear();
  return !sorted.failed;
}

// The hash of the ID picks one of the 64 slots, and an ID that falls on a taken slot replaces what
// was there. The link is made as seen from the site's root, which lets pages at any depth share
// it; `frame.root` in front then leads from the current page up to the root.
void PersonLinks::put_open(Output& out, const PageFrame& frame, std::string_view id) {
  Slot& slot = slots_[std::hash<std::string_view>()(id) % slots_.size()];
  // `used` matters for an empty ID, which would otherwise match a fresh slot and get its empty
  // link.
  if (!slot.used || slot.id != id) {
    slot.used = true;
    slot.id = id;
    slot.href.clear();
    std::string memory;
    Output escaped;
    attach_memory(escaped, memory, LineEnds::lf);
    put_href(escaped, PageFrame{}, person_page(id, 1));
    finish(escaped);
    slot.href = std::move(memory);
  }
  put(out, "<a href=\"");
  put(out, frame.root);
  put(out, slot.href);
  put(out, "\">");
}

namespace {

// Keeps two files open side by side: the person's current page and the index page that collects
// the rows. For each person the calls are begin_person, add for each mention, then end_person. It
// holds references, so the tables and lists given to it must outlive it.
struct PeopleWriter {
  PeopleWriter(int dir_fd_, Cp932Table& table_, const std::vector<SiteSet>& sets_,
               const std::vector<SetSummary>& summaries_, const SiteOptions& options_,
               SiteErrors& errors_)
      : dir_fd(dir_fd_), table(table_), sets(sets_), summaries(summaries_), options(options_),
        errors(errors_) {}

  int dir_fd;
  Cp932Table& table;
  const std::vector<SiteSet>& sets;
  const std::vector<SetSummary>& summaries;
  const SiteOptions& options;
  SiteErrors& errors;

  SiteFile index;
  std::int64_t index_page = 0;
  // Persons whose index rows are done, which is also the zero-based place of the person being
  // written.
  std::int64_t people = 0;

  // The person being written.
  SiteFile page;
  std::string id;
  std::int64_t page_number = 0;
  std::int64_t on_page = 0;
  std::int64_t notes = 0, lines = 0;
  DateRange dates;
  std::vector<std::string> names;
  bool more_names = false;
  // The largest size_t means that no data set's list is open on the current page.
  std::size_t last_set = static_cast<std::size_t>(-1);
  // The page of the last link written, and its link.
  bool have_last = false;
  Mention last_link;
  std::size_t last_link_set = 0;
  std::string last_href;

  void put_host(Output& out, std::string_view bytes) {
    put_host_text(out, table, bytes, Place::content);
  }

  bool open(SiteFile& file, const std::string& path, const TitleWriter& title) {
    if (!open_site_file(file, dir_fd, path, errors))
      return false;
    begin_page(file.out, options, file.frame, title);
    return true;
  }

  void close(SiteFile& file) {
    end_page(file.out);
    close_site_file(file, errors);
  }

  void put_id(Output& out, std::string_view shown) {
    if (shown.empty())
      put(out, "(ID なし)");
    put_host(out, shown);
  }

  // The number goes up first, because the path, the title and the heading are all made from it.
  void open_index_page() {
    ++index_page;
    if (!open(index, people_page(index_page), [&](Output& out) {
          put(out, "投稿者一覧");
          if (index_page > 1) {
            put(out, " ");
            put_number(out, index_page);
            put(out, " ページ");
          }
        }))
      return;
    put(index.out, "<h1>投稿者一覧");
    if (index_page > 1) {
      put(index.out, " <span class=\"part\">");
      put_number(index.out, index_page);
      put(index.out, " ページ</span>");
    }
    put(index.out,
        "</h1>\n<p class=\"about\">掲示板に書いた人と会議室で話した人の全員を、"
        "ID の順に。</p>\n<table class=\"list\">\n<thead><tr><th scope=\"col\">ID</th>"
        "<th scope=\"col\">名前</th><th scope=\"col\">記事</th>"
        "<th scope=\"col\">発言</th><th scope=\"col\">期間</th></tr></thead>\n<tbody>\n");
  }

  // Does nothing while no index page is open, which is the case when end_person calls it for the
  // very first person.
  void close_index_page(bool more) {
    if (index.fd < 0)
      return;
    Output& out = index.out;
    const PageFrame& here = index.frame;
    put(out, "</tbody>\n</table>\n");
    if (people == 0)
      put(out, "<p>記事も発言もありません。</p>\n");
    put_step_nav(out, here, "投稿者一覧のページ",
                 index_page > 1 ? people_page(index_page - 1) : std::string(), {},
                 more ? people_page(index_page + 1) : std::string());
    close(index);
  }

  // Resets only what belongs to a page. The totals, dates and names run on over all of a person's
  // pages, and begin_person clears those.
  void open_person_page() {
    ++page_number;
    have_last = false; // links are made from each page's own place
    on_page = 0;
    last_set = static_cast<std::size_t>(-1);
    if (!open(page, person_page(id, page_number), [&](Output& out) {
          put(out, "投稿者 ");
          put_host_text(out, table, id, Place::attribute);
          if (page_number > 1) {
            put(out, " ");
            put_number(out, page_number);
            put(out, " ページ");
          }
        }))
      return;
    Output& out = page.out;
    // The person's row is not written yet, so its index page follows from the rows before it: with
    // 499 before it the link goes to page 1, with 500 to page 2.
    put(out, "<p class=\"set\">");
    // The index page that the person's row will be on.
    put_link_open(out, page.frame, people_page(people / people_per_page + 1));
    put(out, "投稿者一覧</a></p>\n<h1>");
    put_id(out, id);
    if (page_number > 1) {
      put(out, " <span class=\"part\">");
      put_number(out, page_number);
      put(out, " ページ</span>");
    }
    put(out, "</h1>\n");
  }

  void close_person_page(bool more) {
    if (page.fd < 0)
      return;
    Output& out = page.out;
    const PageFrame& here = page.frame;
    if (last_set != static_cast<std::size_t>(-1))
      put(out, "</ol>\n");
    put_step_nav(out, here, "この人のページ",
                 page_number > 1 ? person_page(id, page_number - 1) : std::string(), {},
                 more ? person_page(id, page_number + 1) : std::string());
    close(page);
  }

  // The data set a run of mentions comes from, as a heading.
  void put_set_heading(std::size_t s) {
    Output& out = page.out;
    if (last_set != static_cast<std::size_t>(-1))
      put(out, "</ol>\n");
    last_set = s;
    const SiteSet& set = sets[s];
    put(out, "<h2>");
    const bool room = set.data->kind == DataSetKind::talk;
    put(out, room ? "会議室 " : "掲示板 ");
    put_link_open(out, page.frame, set.folder + "/index.html");
    // A room is linked by its own name, with any display name following outside the link. A board
    // is linked by its display name and falls back to its own name when that is empty.
    put_host(out, summaries[s].display_name.empty() || room
                      ? std::string_view(set.data->name)
                      : std::string_view(summaries[s].display_name));
    put(out, "</a>");
    if (room && !summaries[s].display_name.empty()) {
      put(out, " ");
      put_host(out, summaries[s].display_name);
    }
    put(out, "</h2>\n<ol class=\"mentions\">\n");
  }

  // The ID must be stored before open_person_page, which uses it for the path, title and heading;
  // write_people_pages also compares the next mention with it.
  void begin_person(const Mention& m) {
    id = m.id_text();
    page_number = 0;
    notes = lines = 0;
    dates = {};
    names.clear();
    more_names = false;
    open_person_page();
  }

  void add(const Mention& m, std::size_t s) {
    // Tested before the mention is written, so a page is turned only when something follows: 200
    // mentions make one page, and the 201st opens the second.
    if (on_page == mentions_per_page) {
      close_person_page(true);
      open_person_page();
    }
    // One mention can stand for several lines, so the totals grow by `lines` while the page limit
    // counts mentions. These sums do not depend on the page being open.
    ++on_page;
    (m.kind == MentionKind::line ? lines : notes) += m.lines;
    take_date(dates, m.date());
    // Keeps the first three different names in the order met. The handles A, B, A, C, D leave A,
    // B, C and set `more_names`.
    if (const std::string_view name = m.handle_text(); !name.empty()) {
      bool known = false;
      for (const std::string& n : names)
        known = known || n == name;
      if (!known && names.size() < names_shown)
        names.emplace_back(name);
      else if (!known)
        more_names = true;
    }
    if (page.fd < 0)
      return;
    // The sort keeps a data set's mentions together, so its heading comes once per page, and again
    // at the top of a following page.
    if (s != last_set)
      put_set_heading(s);
    Output& out = page.out;
    put(out, "<li><span class=\"when\">");
    put_date(out, m.date());
    put(out, " ");
    put_time(out, m.time(), m.kind == MentionKind::line);
    if (m.lines > 1) {
      put(out, "–");
      put_time(out, m.last_time(), true);
    }
    put(out, "</span> ");
    // Consecutive mentions are mostly on one page: its link made once.
    if (!have_last || s != last_link_set || !same_page(m, last_link)) {
      // The stored link ends before the anchor, which is added for each mention, so neighbours on
      // the same page can share it.
      std::string memory;
      Output href;
      attach_memory(href, memory, LineEnds::lf);
      put_href(href, page.frame, mention_page(m, sets[s].folder));
      finish(href);
      last_href = std::move(memory);
      last_link = m;
      last_link_set = s;
      have_last = true;
    }
    put(out, "<a href=\"");
    put(out, last_href);
    put(out, "#");
    put(out, mention_anchor(m));
    put(out, "\">");
    if (m.kind != MentionKind::line && m.text_text().empty())
      put(out, "(無題)");
    put_host(out, m.text_text());
    put(out, "</a>");
    // The text shown belongs to one line, so a mention of 5 lines says that there are 4 more.
    if (m.lines > 1) {
      put(out, " <span class=\"count\">ほか ");
      put_number(out, m.lines - 1);
      put(out, " 行</span>");
    }
    if (!m.handle_text().empty()) {
      put(out, " <span class=\"who\">(");
      put_host(out, m.handle_text());
      put(out, ")</span>");
    }
    if (m.deleted)
      put(out, " <span class=\"deleted\">削除</span>");
    put(out, "</li>\n");
  }

  // The person's row of the index, once all their mentions are known.
  void end_person() {
    close_person_page(false);
    // The index page is turned just before a row needs it: at 0 rows the first page opens, at 500
    // the second. Exactly 500 people therefore leave no empty second page, and the link to a next
    // page always has a row to lead to.
    if (people % people_per_page == 0) {
      close_index_page(true);
      open_index_page();
    }
    ++people;
    if (index.fd < 0)
      return;
    Output& out = index.out;
    put(out, "<tr><td data-label=\"ID\">");
    put_link_open(out, index.frame, person_page(id, 1));
    put_id(out, id);
    put(out, "</a></td><td data-label=\"名前\">");
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (i > 0)
        put(out, "、");
      put_host(out, names[i]);
    }
    if (more_names)
      put(out, " ほか");
    put(out, "</td><td data-label=\"記事\">");
    put_number(out, notes);
    put(out, "</td><td data-label=\"発言\">");
    put_number(out, lines);
    put(out, "</td><td data-label=\"期間\">");
    if (dates.any)
      put_date_range(out, dates.first, dates.last);
    put(out, "</td></tr>\n");
  }
};

} // namespace

// The spool is finished and read through here, so no batch may add to it afterwards. When the sort
// failed, no page is written at all.
void write_people_pages(int dir_fd, Cp932Table& table, const std::vector<SiteSet>& sets,
                        const std::vector<SetSummary>& summaries, const SiteOptions& options,
                        PeopleIndex& people, SiteErrors& errors) {
  SortedSpool& sorted = people.sorted->spool;
  if (people.sorted->failed || !sorted.finish()) {
    note_error(errors, errno, "(temporary file)");
    return;
  }
  Mention m;
  PeopleWriter writer(dir_fd, table, sets, summaries, options, errors);
  bool any = false;
  while (errors.error == 0 && sorted.next(&m)) {
    // `any` is needed because the writer's ID starts out empty, and a first mention with an empty
    // ID would otherwise begin no person.
    if (!any || m.id_text() != writer.id) {
      if (any)
        writer.end_person();
      writer.begin_person(m);
      any = true;
    }
    // Undoes the shift in MentionBatch's constructor: 3<<40 comes back as 3, the index into `sets`
    // and `summaries`.
    writer.add(m, static_cast<std::size_t>(m.order >> (64 - set_bits)));
  }
  // next() ends the loop both at the end and on a read failure; this tells them apart.
  if (sorted.failed())
    note_error(errors, EIO, "(temporary file)");
  // The last person has no later ID to end them.
  if (any)
    writer.end_person();
  if (writer.index.fd < 0 && errors.error == 0)
    writer.open_index_page(); // a host where nobody wrote still has its (empty) index
  writer.close_index_page(false);
}

} // namespace zudezuv::site
