/*
 * Sends each data set to the page writer for its kind and, once they are all done, writes what
 * belongs to the whole host: the pages of people, the front page, the stylesheet and, if asked
 * for, the search page with its script. The summaries handed back by the first step are the rows
 * of the front page, matched to their data sets by position. The stylesheet and the script are
 * constants compiled in, tied to the markup by class names, ids and data-label attributes, so a
 * change to one side needs the other looked at too. A file that cannot be written is noted in the
 * shared errors, and the files after it are still tried.
 */
#include "site/site.h"

#include "site/html_text.h"
#include "site/library_pages.h"
#include "site/note_pages.h"
#include "site/page.h"
#include "site/people.h"
#include "site/site_paths.h"
#include "site/talk_pages.h"

#include <array>
#include <ctime>

namespace zudezuv::site {

// Picks the writer by the data set's kind. The switch has no default, so a compiler that checks
// enum switches can report a kind added later; until it gets a case of its own, such a kind would
// fall through to the room pages.
SetSummary write_data_set_pages(int dir_fd, Cp932Table& table, const SiteSet& set,
                                std::size_t index, const SiteOptions& options, PeopleIndex& people,
                                SiteErrors& errors, DataSetRun& run) {
  switch (set.data->kind) {
  case DataSetKind::notes:
    return write_board_pages(dir_fd, table, set, index, options, people, errors, run);
  case DataSetKind::library:
    // The library writer takes neither the index of the data set nor the people, so library
    // entries add nothing to the index of people; boards and rooms do get both.
    return write_library_pages(dir_fd, table, set, options, errors, run);
  // Talk leaves the switch for the return below it, which also gives the function a value on every
  // path.
  case DataSetKind::talk:
    break;
  }
  return write_room_pages(dir_fd, table, set, index, options, people, errors, run);
}

std::string_view searched_pages() {
  return searched_glob;
}

namespace {

// One small stylesheet for every page: readable at any width, the lists'
// tables turned into labelled rows on a narrow screen, the note texts' line
// ends kept and long lines wrapped; printed, a page is its content alone.
constexpr std::string_view stylesheet = R"(:root { color-scheme: light; }
body { margin: 0 auto; max-width: 60rem; padding: 0 1rem; line-height: 1.6;
  font-family: "Noto Sans CJK JP", "Noto Sans JP", sans-serif; color: #1a1a1a; background: #fff;
  overflow-wrap: break-word; line-break: strict; }
header, footer { padding: 0.5rem 0; }
header nav a { margin-right: 1rem; }
footer { border-top: 1px solid #ccc; margin-top: 2rem; color: #444; font-size: 0.9rem; }
a { color: #0645ad; }
h1 { font-size: 1.5rem; line-height: 1.3; }
h2 { font-size: 1.15rem; }
.subtitle, .part { font-weight: normal; }
nav ul, .months { list-style: none; padding: 0; margin: 0.5rem 0; display: flex; flex-wrap: wrap;
  gap: 0.25rem 1rem; }
nav.pages ul { gap: 0.25rem 0.75rem; }
[aria-current] { font-weight: bold; }
table { border-collapse: collapse; width: 100%; }
th, td { border-bottom: 1px solid #ddd; padding: 0.2rem 0.4rem; text-align: left; vertical-align: top; }
th { white-space: nowrap; }
.about, .set, .when, .who, .count { color: #444; }
.note, .entry { border-top: 2px solid #888; margin-top: 1.5rem; }
.note h2, .entry h2 { font-size: 1rem; margin: 0.5rem 0; }
.num { font-weight: bold; }
.heading { display: grid; grid-template-columns: max-content 1fr; gap: 0 1rem; margin: 0.5rem 0; }
.heading dt { font-weight: bold; }
.heading dd { margin: 0; min-width: 0; }
.text { white-space: pre-wrap; overflow-wrap: anywhere;
  font-family: "Noto Sans Mono CJK JP", monospace; background: #f6f6f6; padding: 0.5rem; }
.deleted { color: #444; font-style: italic; }
.status, .missing { color: #8a1c1c; }
.bad, .ctl { background: #fde2e2; color: #8a1c1c; }
.ranges li, .mentions li { margin: 0.2rem 0; }
.lines { margin: 1rem 0; }
.line { display: grid; grid-template-columns: 11rem 1fr; gap: 0 1rem;
  border-bottom: 1px solid #eee; padding: 0.15rem 0; }
.line h3 { font-size: 0.9rem; font-weight: normal; margin: 0; }
.hidden-date { position: absolute; width: 1px; height: 1px; overflow: hidden; clip-path: inset(50%);
  white-space: nowrap; }
.line p { margin: 0; min-width: 0; overflow-wrap: anywhere; }
.notice { border: 2px solid #8a1c1c; padding: 0.5rem 1rem; }
.notice code { overflow-wrap: anywhere; }
#search-form input { font-size: 1rem; padding: 0.3rem; width: min(30rem, 100%); box-sizing: border-box; }
#results li { margin: 0.75rem 0; }
#results .excerpt { color: #333; }
@media (max-width: 40rem) {
  table.list, table.list tbody, table.list tr, table.list td { display: block; width: auto; }
  table.list thead { position: absolute; width: 1px; height: 1px; overflow: hidden;
    clip-path: inset(50%); }
  table.list tr { border-bottom: 1px solid #ccc; padding: 0.4rem 0; }
  table.list td { border: 0; padding: 0.05rem 0; }
  table.list td:empty { display: none; }
  table.list td::before { content: attr(data-label) "："; color: #444; white-space: nowrap; }
  .line { grid-template-columns: 1fr; }
}
@media print {
  header, footer, nav, .export { display: none; }
  body { max-width: none; padding: 0; font-size: 10.5pt; }
  a { color: inherit; text-decoration: none; }
  .text { background: none; padding: 0; }
  .note h2, .entry h2 { break-after: avoid; }
}
)";

// Writes the whole cell, its tags included. The range's ends are read only when it has any date.
// With neither a date nor an impossible one the cell stays truly empty, which the stylesheet's
// td:empty rule relies on to drop the label on a narrow screen, so put no space or line end
// between the tags.
void put_range(Output& out, const DateRange& range) {
  put(out, "<td data-label=\"期間\">");
  if (range.any)
    put_date_range(out, range.first, range.last);
  if (range.impossible > 0) {
    // The longer wording says "besides these", so it is used only when a range was printed before
    // it. With three impossible dates and no good one the cell reads （日付の不正なもの 3 件）; with good
    // ones too, the range comes first and the note starts with ほかに.
    put(out, range.any ? "（ほかに日付の不正なもの " : "（日付の不正なもの ");
    put_number(out, static_cast<std::int64_t>(range.impossible));
    put(out, " 件）");
  }
  put(out, "</td>");
}

// The data set's name linked to its index, marked when some of its files
// could not be read.
void put_set_link(Output& out, Cp932Table& table, const SiteSet& set, const SetSummary& summary,
                  std::string_view shown) {
  // A default PageFrame stands for a page at the top of the site: its root is empty, as frame_of
  // gives for a path without a slash, so the link gets no "../" before the folder.
  put_link_open(out, PageFrame{}, set.folder + "/index.html");
  // An empty `shown` falls back to the data set's own name, so that the link has words to click.
  // Boards pass their display name, which may be empty; libraries and rooms pass nothing and take
  // the fallback by design of their columns.
  put_host_text(out, table, shown.empty() ? std::string_view(set.data->name) : shown,
                Place::content);
  put(out, "</a>");
  if (!summary.complete)
    put(out, " <span class=\"status\">（一部のファイルを読めません）</span>");
}

// Opens a cell and leaves it open: the caller writes the content and the closing tag. The label
// goes into the attribute as it stands, without escaping, so it must be a fixed text with no quote
// or ampersand, not host text. On a narrow screen the table's head is hidden and this label takes
// its place, so it should say the same as the column's heading.
void put_cell_open(Output& out, std::string_view label) {
  put(out, "<td data-label=\"");
  put(out, label);
  put(out, "\">");
}

// Needs a summary for every data set, in the same order: summaries[i] is read for sets[i] with no
// check of the sizes.
void put_front_page(Output& out, Cp932Table& table, const std::vector<SiteSet>& sets,
                    const std::vector<SetSummary>& summaries, const SiteOptions& options) {
  begin_page(out, options, PageFrame{}, [](Output& o) { put(o, "ホストの記録"); });
  put(out, "<h1>");
  // The title is UTF-8 already, unlike the names and titles in the summaries, which are host text
  // and go through the table.
  put_utf8_text(out, options.title);
  put(out, "</h1>\n<p class=\"about\">");
  // The period of the whole host is gathered by giving both ends of each data set's range to
  // take_date: 1990 to 1994 and 1988 to 1991 together make 1988 to 1994. A data set without dates
  // is passed over, as its ends mean nothing, and if none has any the sentence is left out.
  DateRange all;
  for (const SetSummary& s : summaries) {
    if (s.dates.any) {
      take_date(all, s.dates.first);
      take_date(all, s.dates.last);
    }
  }
  if (all.any) {
    put(out, "記録の期間 ");
    put_date_range(out, all.first, all.last);
    put(out, "。");
  }
  std::tm built{};
  const std::time_t when = options.built;
  // The date is taken in UTC, so it does not depend on the time zone of the machine that makes the
  // site. It can differ from the local date: at 08:00 on 2 May in Japan, nine hours ahead, the
  // page says 1 May.
  gmtime_r(&when, &built);
  put(out, "このサイトは zudezuv ");
  put(out, tool_version());
  put(out, " が ");
  // struct tm counts years from 1900 and months from 0, but days from 1: 124, 0 and 15 become
  // 2024, 1 and 15.
  put_date(out, PackedDate{built.tm_year + 1900, built.tm_mon + 1, built.tm_mday});
  put(out, " に作りました。</p>\n<ul>\n<li>");
  put_link_open(out, PageFrame{}, people_page(1));
  put(out, "書いた人と話した人の一覧</a></li>\n");
  if (options.search)
    put(out, "<li><a href=\"search.html\">全文検索</a></li>\n");
  // An empty folder name means that no export lies in the site, so there is no manifest to link
  // to. The link is made from the name alone; whether the file exists is not looked at here.
  if (!options.exported.empty()) {
    put(out, "<li>");
    put_link_open(out, PageFrame{}, options.exported + "/manifest.json");
    put(out, "書き出したデータの目録 (manifest.json)</a></li>\n");
  }
  put(out, "</ul>\n");
  // Writes one table for the data sets of one kind, in the order they have in `sets`. The columns
  // are ready-made heading cells, and `row` must write as many cells in the same order; the row's
  // own tags are written here, around the call.
  const auto section = [&](DataSetKind kind, std::string_view heading, std::string_view columns,
                           auto&& row) {
    bool any = false;
    for (std::size_t i = 0; i < sets.size(); ++i) {
      if (sets[i].data->kind != kind)
        continue;
      // The heading and the table's head wait for the first data set of the kind, so a host
      // without libraries, say, shows no empty section. The same flag decides below whether there
      // is a table to close.
      if (!any) {
        put(out, "<h2>");
        put(out, heading);
        put(out, "</h2>\n<table class=\"list\">\n<thead><tr>");
        put(out, columns);
        put(out, "</tr></thead>\n<tbody>\n");
        any = true;
      }
      put(out, "<tr>");
      row(sets[i], summaries[i]);
      put(out, "</tr>\n");
    }
    if (any)
      put(out, "</tbody>\n</table>\n");
  };
  section(DataSetKind::notes, "掲示板",
          "<th scope=\"col\">名前</th><th scope=\"col\">タイトル</th>"
          "<th scope=\"col\">スレッド</th><th scope=\"col\">記事</th><th scope=\"col\">期間</th>",
          [&](const SiteSet& set, const SetSummary& s) {
            put_cell_open(out, "名前");
            // A board is linked by its display name, whereas a room is linked by its data set's
            // name and shows its display name in a column of its own.
            put_set_link(out, table, set, s, s.display_name);
            put(out, "</td>");
            put_cell_open(out, "タイトル");
            put_host_text(out, table, s.title, Place::content);
            put(out, "</td>");
            put_cell_open(out, "スレッド");
            put_number(out, s.threads);
            put(out, "</td>");
            put_cell_open(out, "記事");
            put_number(out, s.items);
            put(out, "</td>");
            put_range(out, s.dates);
          });
  section(DataSetKind::library, "ライブラリ",
          "<th scope=\"col\">名前</th><th scope=\"col\">登録</th><th scope=\"col\">バイト</th>"
          "<th scope=\"col\">期間</th>",
          [&](const SiteSet& set, const SetSummary& s) {
            put_cell_open(out, "名前");
            put_set_link(out, table, set, s, {});
            put(out, "</td>");
            put_cell_open(out, "登録");
            put_number(out, s.items);
            put(out, "</td>");
            put_cell_open(out, "バイト");
            // The sum of sizes is unsigned, and put_number is given a signed 64-bit number
            // everywhere here, hence the cast.
            put_number(out, static_cast<std::int64_t>(s.bytes));
            put(out, "</td>");
            put_range(out, s.dates);
          });
  section(DataSetKind::talk, "会議室",
          "<th scope=\"col\">部屋</th><th scope=\"col\">ラベル</th><th scope=\"col\">タイトル</th>"
          "<th scope=\"col\">行</th><th scope=\"col\">期間</th>",
          [&](const SiteSet& set, const SetSummary& s) {
            put_cell_open(out, "部屋");
            put_set_link(out, table, set, s, {});
            put(out, "</td>");
            put_cell_open(out, "ラベル");
            put_host_text(out, table, s.display_name, Place::content);
            put(out, "</td>");
            put_cell_open(out, "タイトル");
            put_host_text(out, table, s.title, Place::content);
            put(out, "</td>");
            put_cell_open(out, "行");
            put_number(out, s.items);
            put(out, "</td>");
            put_range(out, s.dates);
          });
  end_page(out);
}

// The search page: a form of its own (labelled), and the results, each a
// note or line linked to its anchor. Its script asks Pagefind's index, which
// a browser fetches only from a web server: opened from a file, the page
// says so at once, with the command that serves the site.
void put_search_page(Output& out, const SiteOptions& options) {
  // This page has a content policy of its own. Pagefind runs as WebAssembly, which needs
  // 'wasm-unsafe-eval', and fetches its index, which needs connect-src 'self'. Inline scripts and
  // styles stay blocked, so the script must remain a file of its own. form-action 'none' does no
  // harm to the form, since the script handles the submit itself.
  put_head_open(out, "default-src 'none'; script-src 'self' 'wasm-unsafe-eval'; connect-src "
                     "'self'; img-src 'self'; style-src 'self'; base-uri 'none'; "
                     "form-action 'none'");
  // The head is handed over with its title element still open; the text goes in here and the
  // element is closed below.
  put(out, "検索 — ");
  put_utf8_text(out, options.title);
  // With defer the script runs only after the page is parsed, so the elements it looks up by id
  // are there although it is named in the head.
  put(out, "</title>\n<link rel=\"stylesheet\" href=\"style.css\">\n"
           "<script src=\"search.js\" defer></script>\n</head>\n<body>\n"
           "<header><nav aria-label=\"サイト\"><a href=\"index.html\">");
  put_utf8_text(out, options.title);
  // The notice starts visible and the form hidden, and the script swaps them when the page comes
  // from a server. Without scripts, or opened as a file, the notice therefore stays. The ids
  // notice, serve, search-form, query, status and results are looked up by the script, so rename
  // them in both places. SITE in the command is replaced by the real folder when the page is
  // opened as a file.
  put(out,
      "</a> <a href=\"people/index.html\">投稿者一覧</a> <a href=\"search.html\">検索</a>"
      "</nav></header>\n<main>\n<h1>全文検索</h1>\n"
      "<div id=\"notice\" class=\"notice\" role=\"status\"><p>検索は、このサイトを"
      "ウェブサーバーから開いたときに使えます。ファイルとして開いたページからは、"
      "ブラウザーが検索の索引を読めません。</p>\n<p>サイトのフォルダーで次のコマンドを実行し、"
      "<code>http://localhost:8000/search.html</code> を開いてください。</p>\n"
      "<p><code id=\"serve\">python3 -m http.server --directory SITE 8000</code></p></div>\n"
      "<form id=\"search-form\" role=\"search\" hidden>\n<label for=\"query\">探す言葉</label>\n"
      "<input id=\"query\" type=\"search\" autocomplete=\"off\">\n"
      "<button type=\"submit\">検索</button>\n</form>\n"
      "<p id=\"status\" aria-live=\"polite\"></p>\n<ol id=\"results\"></ol>\n");
  end_page(out);
}

// The search page's script. A query is folded as the index's texts were
// (NFKC: full-width and half-width forms alike); each result is a note or a
// line of talk (Pagefind's sub-result at the heading that carries its
// anchor), titled by its data set and page, with its own number and date.
constexpr std::string_view search_script = R"JS("use strict";
(function () {
  const notice = document.getElementById("notice");
  const form = document.getElementById("search-form");
  if (location.protocol === "file:") {
    // The site's folder, as the shell takes it.
    const dir = decodeURIComponent(location.pathname.replace(/\/[^/]*$/, "")) || "/";
    document.getElementById("serve").textContent =
      "python3 -m http.server --directory '" + dir.replace(/'/g, "'\\''") + "' 8000";
    return;
  }
  notice.hidden = true;
  form.hidden = false;
  const input = document.getElementById("query");
  const status = document.getElementById("status");
  const list = document.getElementById("results");
  const base = new URL(".", location.href).pathname;
  let pagefind = null;
  let asked = 0;
  async function index() {
    if (pagefind === null) {
      pagefind = await import("./pagefind/pagefind.js");
      await pagefind.options({ baseUrl: base, excerptLength: 24 });
    }
    return pagefind;
  }
  function item(page, sub) {
    const li = document.createElement("li");
    const link = document.createElement("a");
    link.href = sub.url;
    const where = [page.meta.set, page.meta.title].filter(Boolean).join(" › ");
    link.textContent = where + " — " + sub.title;
    li.append(link);
    const excerpt = document.createElement("div");
    excerpt.className = "excerpt";
    // Pagefind's excerpt is the page's own text with <mark> around each hit.
    for (const [i, part] of sub.excerpt.split(/<\/?mark>/).entries()) {
      const text = document.createTextNode(part.replace(/&lt;/g, "<").replace(/&gt;/g, ">")
        .replace(/&quot;/g, "\"").replace(/&#39;/g, "'").replace(/&amp;/g, "&"));
      if (i % 2 === 1) {
        const mark = document.createElement("mark");
        mark.append(text);
        excerpt.append(mark);
      } else excerpt.append(text);
    }
    li.append(excerpt);
    return li;
  }
  async function run() {
    const query = input.value.normalize("NFKC").trim();
    const mine = ++asked;
    list.replaceChildren();
    if (query === "") {
      status.textContent = "";
      return;
    }
    status.textContent = "「" + query + "」を探しています…";
    try {
      const found = await (await index()).search(query);
      const pages = await Promise.all(found.results.slice(0, 20).map((r) => r.data()));
      if (mine !== asked) return;
      let shown = 0;
      for (const page of pages) {
        const subs = page.sub_results.filter((s) => s.url.includes("#") && !/#top$/.test(s.url));
        for (const sub of subs.length > 0 ? subs : [{ url: page.url, title: "", excerpt: page.excerpt }]) {
          if (shown === 50) break;
          list.append(item(page, sub));
          ++shown;
        }
      }
      status.textContent = found.results.length === 0 ? "「" + query + "」は見つかりませんでした。"
        : "「" + query + "」: " + found.results.length + " ページ、そのうち " + shown +
          " か所を表示しています。";
    } catch (e) {
      status.textContent = "検索の索引を読めませんでした（" + e + "）。サイトを --search で作ってください。";
    }
  }
  form.addEventListener("submit", (e) => { e.preventDefault(); run(); });
  let timer = 0;
  input.addEventListener("input", () => { clearTimeout(timer); timer = setTimeout(run, 300); });
  const asked_for = new URLSearchParams(location.search).get("q");
  if (asked_for) {
    input.value = asked_for;
    run();
  }
})();
)JS";

// Writes one fixed text as a file. If it cannot be opened, the error is already noted by
// open_site_file and there is nothing to close. The file is created anew, not overwritten, so a
// name that already exists is an error. Closing also finishes the buffered output, so errors in
// writing show up there.
void write_file(int dir_fd, const char* name, std::string_view bytes, SiteErrors& errors) {
  SiteFile file;
  if (!open_site_file(file, dir_fd, name, errors))
    return;
  put(file.out, bytes);
  close_site_file(file, errors);
}

} // namespace

// Call this once, after the last data set's pages are written: the people and the summaries are
// complete only then.
void write_front_page(int dir_fd, Cp932Table& table, const std::vector<SiteSet>& sets,
                      const std::vector<SetSummary>& summaries, const SiteOptions& options,
                      PeopleIndex& people, SiteErrors& errors) {
  write_people_pages(dir_fd, table, sets, summaries, options, people, errors);
  SiteFile front;
  // Each file stands by itself: if the front page cannot be opened, the stylesheet and the search
  // files are still written, and the errors keep the first failure.
  if (open_site_file(front, dir_fd, "index.html", errors)) {
    put_front_page(front.out, table, sets, summaries, options);
    close_site_file(front, errors);
  }
  write_file(dir_fd, "style.css", stylesheet, errors);
  // The same option governs the front page's link to the search page, so a site made without
  // search has neither the link nor the two files.
  if (!options.search)
    return;
  write_file(dir_fd, "search.js", search_script, errors);
  SiteFile search;
  if (open_site_file(search, dir_fd, "search.html", errors)) {
    put_search_page(search.out, options);
    close_site_file(search, errors);
  }
}

} // namespace zudezuv::site
