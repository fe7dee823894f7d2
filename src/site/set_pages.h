// What the printers that write one data set's pages share: where they
// write, the code table, the data set, the first error met and what the
// front page will show; each page of the data set opened with its head and
// closed with its foot; and the line at the top of a page that names the
// data set and links to its own index.
#pragma once

#include "site/page.h"
#include "site/site.h"

#include <string>
#include <string_view>

namespace zudezuv::site {

struct SetPages {
  SetPages(int dir_fd_, Cp932Table& table_, const SiteSet& set_, SiteErrors& errors_)
      : dir_fd(dir_fd_), table(table_), set(*set_.data), folder(set_.folder), errors(errors_) {}

  int dir_fd;
  Cp932Table& table;
  const DataSet& set;
  const std::string& folder;
  SiteErrors& errors;
  SetSummary summary;

  // Asked by the walks: once a page could not be written, nothing more is.
  bool stopped() const { return errors.error != 0; }

  // `rest` (a path below the data set's folder) from the site's root.
  std::string path(std::string_view rest) const { return folder + "/" + std::string(rest); }

  // Creates page `rest` of the data set and writes its head (begin_page);
  // false, with the error noted, when it could not be created.
  bool open_page(SiteFile& page, std::string_view rest, const PageFrame& frame,
                 const PageTitle& title);

  // Writes the page's foot (end_page) and closes it.
  void close_page(SiteFile& page, const PageFrame& frame);

  // At the end of the data set's own index page: which of its files could
  // not be opened or read to their end, and so what the pages lack; nothing
  // when every file was read. Notes it in the summary for the front page.
  void put_unread_notice(Output& out, const DataSetRun& run);

  // Opens the line that names the data set: `kind` ("掲示板", ...), then
  // `name` (host text) linked to the data set's index.html, which lies at
  // `up` ("" or "../") from the page. The caller ends the line.
  void put_set_line_open(Output& out, std::string_view kind, std::string_view up,
                         std::string_view name);
};

} // namespace zudezuv::site
