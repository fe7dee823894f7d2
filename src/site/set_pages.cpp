/*
 * Writes the parts that the pages of one data set have in common: head and foot, the line naming
 * the set, navigation between pages and months, and the lists that lead to them. A printer opens a
 * page with open_page, writes through the page's output with these methods, and ends with
 * close_page. Links start from paths below the site's root and are made relative by the frame of
 * the page they stand on. Month navigation works on bucket numbers, with next_month finding the
 * buckets that hold anything.
 */
#include "site/set_pages.h"

#include "site/html_text.h"
#include "site/site_paths.h"

namespace zudezuv::site {

// After false there is nothing to write to, so the caller leaves without close_page, as
// write_months_index does.
bool SetPages::open_page(SiteFile& page, const std::string& path, const TitleWriter& title) {
  if (!open_site_file(page, dir_fd, path, errors))
    return false;
  begin_page(page.out, options, page.frame, title);
  return true;
}

void SetPages::close_page(SiteFile& page) {
  end_page(page.out);
  close_site_file(page, errors);
}

// `kind` goes out as it is, without escaping, so it must hold no markup characters; `name` goes
// through the host's code table.
void SetPages::put_set_line_open(SiteFile& page, std::string_view kind, std::string_view name,
                                 bool meta) {
  Output& out = page.out;
  put(out, meta ? "<p class=\"set\" data-pagefind-meta=\"set\">" : "<p class=\"set\">");
  put(out, kind);
  put(out, " ");
  put_link_open(out, frame(page), path("index.html"));
  put_host(out, name);
  put(out, "</a>");
}

void SetPages::put_unread_notice(Output& out, const DataSetRun& run) {
  if (run.complete_input())
    return;
  // Set only when some input is lacking, and so this must run before the summary is used for the
  // front page.
  summary.complete = false;
  put(out, "<section class=\"status\">\n<h2>読めなかったファイル</h2>\n"
           "<p>つぎのファイルは開けないか、終わりまで読めませんでした。"
           "このページとその下のページには、読めた分だけがあります。</p>\n<ul>\n");
  const auto put_file = [&](const FileFacts& file) {
    // A file counts as read when it was opened and left no read error. Otherwise the item shows
    // the read error of an opened file, or the reason why it could not be opened.
    if (file.opened && file.read_error.empty())
      return;
    put(out, "<li><code>");
    put_host_text(out, table, file.read, Place::content);
    put(out, "</code>: ");
    put_host_text(out, table, file.opened ? file.read_error : file.reason, Place::content);
    put(out, "</li>\n");
  };
  // Data files that were never tried are left out, not reported as unreadable. The other files
  // have no such mark and are all checked.
  for (const FileRun& file : run.data_files()) {
    if (file.tried)
      put_file(file.facts);
  }
  for (const FileFacts& file : run.other_files)
    put_file(file);
  put(out, "</ul>\n</section>\n");
}

void SetPages::put_host(Output& out, std::string_view bytes) {
  put_host_text(out, table, bytes, Place::content);
}

void SetPages::put_host_title(Output& out, std::string_view bytes) {
  put_host_text(out, table, bytes, Place::attribute);
}

// On page 3 of 5 the items lead to 1 (first), 2 (previous), then 1, 2, 4 and 5 around the unlinked
// 3, then 4 (next) and 5 (last). The first pair is missing on page 1 and the second on the last
// page.
void SetPages::put_page_links(SiteFile& page, std::string_view label, std::int64_t current,
                              std::int64_t pages,
                              const std::function<std::string(std::int64_t)>& path_of) {
  if (pages <= 1)
    return;
  Output& out = page.out;
  const PageFrame& here = frame(page);
  put(out, "<nav class=\"pages\" aria-label=\"");
  put_escaped(out, label);
  put(out, "\"><ul>");
  // `number` chooses between the page's number and `text`. Only a number can be the current page
  // and lose its link; the worded items are always links.
  const auto item = [&](std::int64_t n, std::string_view text, bool number) {
    put(out, "<li>");
    if (n == current && number) {
      put(out, "<span aria-current=\"page\">");
      put_number(out, n);
      put(out, "</span>");
    } else {
      put_link_open(out, here, path_of(n));
      if (number)
        put_number(out, n);
      else
        put_escaped(out, text);
      put(out, "</a>");
    }
    put(out, "</li>");
  };
  if (current > 1) {
    item(1, "最初", false);
    item(current - 1, "前へ", false);
  }
  for (std::int64_t n = 1; n <= pages; ++n)
    item(n, {}, true);
  if (current < pages) {
    item(current + 1, "次へ", false);
    item(pages, "最後", false);
  }
  put(out, "</ul></nav>\n");
}

void SetPages::put_export_links(SiteFile& page) {
  // An empty folder name means that the site has no export to link to.
  if (options.exported.empty())
    return;
  Output& out = page.out;
  const PageFrame& here = frame(page);
  put(out, "<p class=\"export\">データ: ");
  put_link_open(out, here, options.exported + "/" + folder + ".jsonl");
  put(out, "JSON Lines</a>（この");
  put(out, set.kind == DataSetKind::notes     ? "掲示板"
           : set.kind == DataSetKind::library ? "ライブラリ"
                                              : "会議室");
  put(out, "の書き出し）、");
  put_link_open(out, here, options.exported + "/manifest.json");
  put(out, "manifest.json</a>（ホスト全体の目録）</p>\n");
}

// Goes through the buckets in rising order, so the months of a year come together under one
// heading. July 1995 is bucket 15*16+7 = 247, which gives back 1995 from 247/16 and 7 from the
// remainder. Each month links to the first page of its run.
void SetPages::write_months_index(const std::array<std::int64_t, month_buckets>& counts,
                                  const TitleWriter& set_title,
                                  const std::function<void(SiteFile&)>& set_line,
                                  std::string_view unit) {
  SiteFile page;
  if (!open_page(page, months_page(folder), [&](Output& out) {
        put(out, "年月別一覧 — ");
        set_title(out);
      }))
    return;
  Output& out = page.out;
  const PageFrame& here = frame(page);
  set_line(page);
  put(out, "<h1>年月別一覧</h1>\n");
  // -1 stands for no year yet. Buckets begin at 1980, so a value of 0 or more means that a list is
  // open and has to be closed before the next heading and at the end.
  int year = -1;
  for (int bucket = next_month(counts, -1); bucket < month_buckets;
       bucket = next_month(counts, bucket)) {
    if (bucket_year(bucket) != year) {
      if (year >= 0)
        put(out, "</ul>\n");
      year = bucket_year(bucket);
      put(out, "<h2>");
      put_number(out, year);
      put(out, "年</h2>\n<ul class=\"months\">\n");
    }
    put(out, "<li>");
    put_link_open(out, here, month_page(folder, bucket_year(bucket), bucket_month(bucket), 1));
    put_number(out, year);
    put(out, "年");
    put_number(out, bucket_month(bucket));
    put(out, "月</a> <span class=\"count\">");
    put_number(out, counts[static_cast<std::size_t>(bucket)]);
    put(out, " ");
    put(out, unit);
    put(out, "</span></li>\n");
  }
  if (year >= 0)
    put(out, "</ul>\n");
  else
    put(out, "<p>日付のあるものはありません。</p>\n");
  close_page(page);
}

void SetPages::put_ranges(SiteFile& page, std::string_view label,
                          const std::vector<PageRange>& ranges,
                          const std::function<std::string(std::int64_t)>& path_of) {
  Output& out = page.out;
  put(out, "<ul class=\"ranges\">\n");
  // The ranges lie in page order from index 0, while the paths count from 1.
  for (std::size_t p = 0; p < ranges.size(); ++p) {
    const PageRange& range = ranges[p];
    put(out, "<li>");
    put_link_open(out, frame(page), path_of(static_cast<std::int64_t>(p + 1)));
    // An empty page has no first or last number to show, but it still gets its link.
    if (range.count == 0) {
      put(out, "空のページ</a></li>\n");
      continue;
    }
    put(out, label);
    put(out, " ");
    put_number(out, range.first_number);
    put(out, "–");
    put_number(out, range.last_number);
    put(out, "</a> <span class=\"when\">");
    if (range.dates.any)
      put_date_range(out, range.dates.first, range.dates.last);
    put(out, "</span></li>\n");
  }
  put(out, "</ul>\n");
}

// The two ends have different marks for no month: -1 before and month_buckets after. The latter is
// what next_month returns when it finds nothing, so its result can be passed on as it is.
void SetPages::put_month_nav(SiteFile& page, int previous, int following) {
  Output& out = page.out;
  const PageFrame& here = frame(page);
  put(out, "<nav class=\"months\" aria-label=\"月の移動\"><ul>");
  const auto month_link = [&](int bucket, std::string_view text) {
    put(out, "<li>");
    put_link_open(out, here, month_page(folder, bucket_year(bucket), bucket_month(bucket), 1));
    put(out, text);
    put(out, "（");
    put(out, month_label(bucket));
    put(out, "）</a></li>");
  };
  if (previous >= 0)
    month_link(previous, "前の月");
  put(out, "<li>");
  put_link_open(out, here, months_page(folder));
  put(out, "年月別一覧</a></li>");
  if (following < month_buckets)
    month_link(following, "次の月");
  put(out, "</ul></nav>\n");
}

// The search starts one past `bucket`, so -1 finds the first month of all and passing each result
// back in visits every month with a count once. `bucket` must not be below -1.
int next_month(const std::array<std::int64_t, month_buckets>& counts, int bucket) {
  for (++bucket; bucket < month_buckets; ++bucket)
    if (counts[static_cast<std::size_t>(bucket)] > 0)
      return bucket;
  return month_buckets;
}

std::string month_label(int bucket) {
  // "YYYY-MM" is the stem of the month's page.
  const std::string page = month_page("", bucket_year(bucket), bucket_month(bucket), 1);
  // Takes the seven characters after the last slash. Without a slash, npos + 1 wraps to 0 and the
  // text is taken from the start.
  return page.substr(page.rfind('/') + 1, 7);
}

} // namespace zudezuv::site
