// What the printers that write one data set's pages share: where they
// write, the code table, the data set, the site's options, the first error
// met and what the front page will show; each page of the data set opened
// with its head and closed with its foot; the line at the top of a page that
// names the data set and links to its own index; the links to the pages of
// a run (first, each, last); and the links to the data set's export.
#pragma once

#include "site/page.h"
#include "site/site.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zudezuv::site {

// The items on one page of a run of pages, as the data set's own page
// lists it: the first and last of their numbers, and their dates.
struct PageRange {
  int first_number = 0, last_number = 0;
  std::int64_t count = 0;
  DateRange dates;

  void take(int number, const PackedDate& first, const PackedDate& last) {
    if (count++ == 0)
      first_number = number;
    last_number = number;
    take_date(dates, first);
    take_date(dates, last);
  }
};

struct SetPages {
  SetPages(int dir_fd_, Cp932Table& table_, const SiteSet& set_, const SiteOptions& options_,
           SiteErrors& errors_)
      : dir_fd(dir_fd_), table(table_), set(*set_.data), folder(set_.folder), options(options_),
        errors(errors_) {}

  int dir_fd;
  Cp932Table& table;
  const DataSet& set;
  const std::string& folder; // the data set's pages' folder below the site
  const SiteOptions& options;
  SiteErrors& errors;
  SetSummary summary;

  // Asked by the walks: once a page could not be written, nothing more is.
  bool stopped() const { return errors.error != 0; }

  // `rest` (a path below the data set's folder) from the site's root.
  std::string path(std::string_view rest) const { return folder + "/" + std::string(rest); }

  // Creates the page at `path` (from the site's root) and writes its head
  // (begin_page); false, with the error noted, when it could not be created.
  bool open_page(SiteFile& page, const std::string& path, const TitleWriter& title);

  // Writes the page's foot (end_page) and closes it.
  void close_page(SiteFile& page);

  // The frame of the page being written.
  const PageFrame& frame(const SiteFile& page) const { return page.frame; }

  // Opens the line that names the data set: `kind` ("掲示板", ...), then
  // `name` (host text) linked to the data set's index.html. The caller ends
  // the line (</p>). With `meta` it is what the search shows as the page's
  // data set.
  void put_set_line_open(SiteFile& page, std::string_view kind, std::string_view name,
                         bool meta = false);

  // Host text into a page's content, and into its title.
  void put_host(Output& out, std::string_view bytes);
  void put_host_title(Output& out, std::string_view bytes);

  // Links to each page of a run of `pages` pages (`path_of(n)`, from 1),
  // with the first, the one before, the one after and the last; `current`
  // is shown, not linked. `label` names the navigation for assistive
  // technology.
  void put_page_links(SiteFile& page, std::string_view label, std::int64_t current,
                      std::int64_t pages, const std::function<std::string(std::int64_t)>& path_of);

  // With the export in the site, the links to the data set's JSON Lines and
  // to the manifest.
  void put_export_links(SiteFile& page);

  // At the end of the data set's own index page: which of its files could
  // not be opened or read to their end, and so what the pages lack; nothing
  // when every file was read. Notes it in the summary for the front page.
  void put_unread_notice(Output& out, const DataSetRun& run);

  // A list of the pages of a run (`path_of(n)`, from 1), each shown with
  // its range: `label`, the first and last number on it, and its dates.
  void put_ranges(SiteFile& page, std::string_view label, const std::vector<PageRange>& ranges,
                  const std::function<std::string(std::int64_t)>& path_of);

  // A month page's links to the month before (`previous`, a bucket, or -1),
  // to the year-and-month index and to the month after (`following`, or
  // month_buckets for none).
  void put_month_nav(SiteFile& page, int previous, int following);

  // The data set's year-and-month index (months_page): a heading per year,
  // and each month with `counts` of `unit` ("記事", "行") linked to its page.
  void write_months_index(const std::array<std::int64_t, 128 * 16>& counts,
                          const TitleWriter& set_title,
                          const std::function<void(SiteFile&)>& set_line, std::string_view unit);
};

// Months as buckets: the years 1980 to 2107, the months 0 to 15 as stored.
inline constexpr int month_buckets = 128 * 16;
inline int month_bucket(const PackedDate& date) {
  return (date.year - 1980) * 16 + date.month;
}
inline int bucket_year(int bucket) {
  return 1980 + bucket / 16;
}
inline int bucket_month(int bucket) {
  return bucket % 16;
}
// The next bucket after `bucket` with a count, or month_buckets.
int next_month(const std::array<std::int64_t, month_buckets>& counts, int bucket);
// "YYYY-MM".
std::string month_label(int bucket);

// Pages of a run of `count` items, `per_page` to a page (at least one).
inline std::int64_t pages_of(std::int64_t count, std::int64_t per_page) {
  return count <= 0 ? 1 : (count + per_page - 1) / per_page;
}

} // namespace zudezuv::site
