#include "site/site.h"

#include "kinds/format_table.h"
#include "site/html_text.h"
#include "site/library_pages.h"
#include "site/note_pages.h"
#include "site/page.h"
#include "site/talk_pages.h"

namespace zudezuv::site {

SetSummary write_data_set_pages(int dir_fd, Cp932Table& table, const SiteSet& set,
                                SiteErrors& errors, DataSetRun& run) {
  return visit_kind(set.data->kind, [&]<DataSetKind Kind>(KindTag<Kind>) {
    if constexpr (Kind == DataSetKind::notes)
      return write_board_pages(dir_fd, table, set, errors, run);
    else if constexpr (Kind == DataSetKind::library)
      return write_library_pages(dir_fd, table, set, errors, run);
    else
      return write_room_pages(dir_fd, table, set, errors, run);
  });
}

namespace {

// One small stylesheet for every page: readable at any width, with the
// note texts' line ends kept and long lines wrapped.
constexpr std::string_view stylesheet = R"(:root { color-scheme: light; }
body { margin: 0 auto; max-width: 60rem; padding: 0 1rem; line-height: 1.6;
  font-family: "Noto Sans CJK JP", "Noto Sans JP", sans-serif; color: #1a1a1a; background: #fff; }
header, footer { padding: 0.5rem 0; }
header a { margin-right: 1rem; }
footer { border-top: 1px solid #ccc; margin-top: 2rem; color: #444; font-size: 0.9rem; }
a { color: #0645ad; }
h1 { font-size: 1.5rem; }
h2 { font-size: 1.15rem; }
table { border-collapse: collapse; width: 100%; }
th, td { border-bottom: 1px solid #ddd; padding: 0.2rem 0.4rem; text-align: left; vertical-align: top; }
.wide { overflow-x: auto; }
.note, .entry { border-top: 2px solid #888; margin-top: 1.5rem; }
.heading { display: grid; grid-template-columns: max-content 1fr; gap: 0 1rem; margin: 0.5rem 0; }
.heading dt { font-weight: bold; }
.heading dd { margin: 0; }
.text { white-space: pre-wrap; overflow-wrap: anywhere;
  font-family: "Noto Sans Mono CJK JP", monospace; background: #f6f6f6; padding: 0.5rem; }
.deleted { color: #444; font-style: italic; }
.status { color: #8a1c1c; }
.bad, .ctl { background: #fde2e2; color: #8a1c1c; }
.pages { margin: 1rem 0; }
.pages a { margin-right: 1rem; }
.set { color: #444; }
)";

void put_range(Output& out, const DateRange& range) {
  put(out, "<td>");
  if (range.any) {
    put_date(out, range.first);
    put(out, " – ");
    put_date(out, range.last);
  }
  if (range.impossible > 0) {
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
  const std::size_t slash = set.folder.find('/');
  put_link_open(out, PageFrame{""},
                {std::string_view(set.folder).substr(0, slash),
                 std::string_view(set.folder).substr(slash + 1), "index.html"});
  put_host_text(out, table, shown.empty() ? std::string_view(set.data->name) : shown,
                Place::content);
  put(out, "</a>");
  if (!summary.complete)
    put(out, " <span class=\"status\">（一部のファイルを読めません）</span>");
}

void put_front_page(Output& out, Cp932Table& table, const std::vector<SiteSet>& sets,
                    const std::vector<SetSummary>& summaries) {
  begin_page(out, table, PageFrame{""}, {"ホスト"});
  put(out, "<h1>ホスト</h1>\n");
  const auto section = [&](DataSetKind kind, std::string_view heading, std::string_view columns,
                           auto&& row) {
    bool any = false;
    for (std::size_t i = 0; i < sets.size(); ++i) {
      if (sets[i].data->kind != kind)
        continue;
      if (!any) {
        put(out, "<h2>");
        put(out, heading);
        put(out, "</h2>\n<div class=\"wide\"><table>\n<thead><tr>");
        put(out, columns);
        put(out, "</tr></thead>\n<tbody>\n");
        any = true;
      }
      put(out, "<tr>");
      row(sets[i], summaries[i]);
      put(out, "</tr>\n");
    }
    if (any)
      put(out, "</tbody>\n</table></div>\n");
  };
  section(DataSetKind::notes, "掲示板",
          "<th scope=\"col\">名前</th><th scope=\"col\">タイトル</th>"
          "<th scope=\"col\">スレッド</th><th scope=\"col\">記事</th><th scope=\"col\">期間</th>",
          [&](const SiteSet& set, const SetSummary& s) {
            put(out, "<td>");
            put_set_link(out, table, set, s, s.display_name);
            put(out, "</td><td>");
            put_host_text(out, table, s.title, Place::content);
            put(out, "</td><td>");
            put_number(out, s.threads);
            put(out, "</td><td>");
            put_number(out, s.items);
            put(out, "</td>");
            put_range(out, s.dates);
          });
  section(DataSetKind::library, "ライブラリ",
          "<th scope=\"col\">名前</th><th scope=\"col\">登録</th><th scope=\"col\">バイト</th>"
          "<th scope=\"col\">期間</th>",
          [&](const SiteSet& set, const SetSummary& s) {
            put(out, "<td>");
            put_set_link(out, table, set, s, {});
            put(out, "</td><td>");
            put_number(out, s.items);
            put(out, "</td><td>");
            put_number(out, static_cast<std::int64_t>(s.bytes));
            put(out, "</td>");
            put_range(out, s.dates);
          });
  section(DataSetKind::talk, "会議室",
          "<th scope=\"col\">部屋</th><th scope=\"col\">ラベル</th><th scope=\"col\">タイトル</th>"
          "<th scope=\"col\">行</th><th scope=\"col\">期間</th>",
          [&](const SiteSet& set, const SetSummary& s) {
            put(out, "<td>");
            put_set_link(out, table, set, s, {});
            put(out, "</td><td>");
            put_host_text(out, table, s.display_name, Place::content);
            put(out, "</td><td>");
            put_host_text(out, table, s.title, Place::content);
            put(out, "</td><td>");
            put_number(out, s.items);
            put(out, "</td>");
            put_range(out, s.dates);
          });
  end_page(out, PageFrame{""});
}

// The search page runs the search index's own script, when --search has made
// it; without it, the page says how to make it.
void put_search_page(Output& out) {
  put_head_open(out, "default-src 'none'; script-src 'self' 'wasm-unsafe-eval'; connect-src "
                     "'self'; img-src 'self' data:; style-src 'self' 'unsafe-inline'; base-uri "
                     "'none'; form-action 'none'");
  put(out, "検索</title>\n"
           "<link rel=\"stylesheet\" href=\"style.css\">\n"
           "<link rel=\"stylesheet\" href=\"pagefind/pagefind-ui.css\">\n"
           "<script src=\"pagefind/pagefind-ui.js\"></script>\n"
           "<script src=\"search.js\"></script>\n</head>\n<body>\n"
           "<header><a href=\"index.html\">ホスト一覧</a></header>\n<main>\n<h1>検索</h1>\n"
           "<div id=\"search\"></div>\n<p id=\"no-index\">検索には JavaScript と、"
           "<code>zudezuv-host site --search</code> で作る索引が要ります。"
           "索引はウェブサーバーから開いたときに使えます。</p>\n");
  end_page(out, PageFrame{""});
}

constexpr std::string_view search_script =
    R"(// Starts the search box once the page is read, when the index's script is there.
window.addEventListener("DOMContentLoaded", function () {
  if (typeof PagefindUI === "undefined") return;
  document.getElementById("no-index").hidden = true;
  new PagefindUI({ element: "#search", showSubResults: true, showImages: false });
});
)";

void write_file(int dir_fd, const char* name, std::string_view bytes, SiteErrors& errors) {
  SiteFile file;
  if (!open_site_file(file, dir_fd, name, errors))
    return;
  put(file.out, bytes);
  close_site_file(file, errors);
}

} // namespace

void write_front_page(int dir_fd, Cp932Table& table, const std::vector<SiteSet>& sets,
                      const std::vector<SetSummary>& summaries, SiteErrors& errors) {
  SiteFile front;
  if (open_site_file(front, dir_fd, "index.html", errors)) {
    put_front_page(front.out, table, sets, summaries);
    close_site_file(front, errors);
  }
  write_file(dir_fd, "style.css", stylesheet, errors);
  write_file(dir_fd, "search.js", search_script, errors);
  SiteFile search;
  if (open_site_file(search, dir_fd, "search.html", errors)) {
    put_search_page(search.out);
    close_site_file(search, errors);
  }
}

} // namespace zudezuv::site
