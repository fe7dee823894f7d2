/*
 * Joins the steps for files with those for markup, so that a data set's printers open and close
 * their pages alike. A page whose open_page returned false keeps a negative fd, and the caller
 * must skip its content and close_page.
 */
#include "site/set_pages.h"

#include "site/html_text.h"

namespace zudezuv::site {

bool SetPages::open_page(SiteFile& page, std::string_view rest, const PageFrame& frame,
                         const PageTitle& title) {
  if (!open_site_file(page, dir_fd, path(rest), errors))
    return false;
  begin_page(page.out, table, frame, title);
  return true;
}

void SetPages::close_page(SiteFile& page, const PageFrame& frame) {
  end_page(page.out, frame);
  close_site_file(page, errors);
}

void SetPages::put_set_line_open(Output& out, std::string_view kind, std::string_view up,
                                 std::string_view name) {
  put(out, "<p class=\"set\">");
  put(out, kind);
  put(out, " <a href=\"");
  put(out, up);
  put(out, "index.html\">");
  put_host_text(out, table, name, Place::content);
  put(out, "</a>");
}

} // namespace zudezuv::site
