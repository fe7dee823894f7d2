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

void SetPages::put_unread_notice(Output& out, const DataSetRun& run) {
  if (run.complete_input())
    return;
  summary.complete = false;
  put(out, "<section class=\"status\">\n<h2>読めなかったファイル</h2>\n"
           "<p>つぎのファイルは開けないか、終わりまで読めませんでした。"
           "このページとその下のページには、読めた分だけがあります。</p>\n<ul>\n");
  const auto put_file = [&](const FileFacts& file) {
    if (file.opened && file.read_error.empty())
      return;
    put(out, "<li><code>");
    put_host_text(out, table, file.read, Place::content);
    put(out, "</code>: ");
    put_host_text(out, table, file.opened ? file.read_error : file.reason, Place::content);
    put(out, "</li>\n");
  };
  for (const FileRun& file : run.data_files()) {
    if (file.tried)
      put_file(file.facts);
  }
  for (const FileFacts& file : run.other_files)
    put_file(file);
  put(out, "</ul>\n</section>\n");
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
