/*
 * Writes the opening and closing markup that the site's pages share, and the numbers, dates and
 * links inside them. begin_page stops inside <main> and end_page closes it, so a page's content
 * must go to the same Output between the two calls. The code's own markup goes out raw through
 * put, while titles, link segments and host text pass through the escaping writers.
 */
#include "site/page.h"

#include "format/format.h"
#include "site/html_text.h"

namespace zudezuv::site {

std::string_view tool_version() {
  return ZUDEZUV_VERSION;
}

namespace {

// Nothing may come from outside the site: styles and images only from the
// site itself, no script at all (the search page allows its own), no
// forms or plugins, and no <base> that could move the links.
constexpr std::string_view policy =
    "default-src 'none'; style-src 'self'; img-src 'self'; base-uri 'none'; form-action 'none'";

} // namespace

void put_head_open(Output& out, std::string_view csp) {
  put(out, "<!DOCTYPE html>\n<html lang=\"ja\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
           "<meta http-equiv=\"Content-Security-Policy\" content=\"");
  put(out, csp);
  put(out, "\">\n<title>");
}

void begin_page(Output& out, Cp932Table& table, const PageFrame& frame, const PageTitle& title) {
  put_head_open(out, policy);
  put_escaped(out, title.own);
  if (!title.host.empty()) {
    put(out, " ");
    // A browser shows tags inside <title> as plain text, so the host text is written as for an
    // attribute, not as for element content.
    put_host_text(out, table, title.host, Place::attribute);
  }
  put(out, "</title>\n<link rel=\"stylesheet\" href=\"");
  put(out, frame.root);
  put(out, "style.css\">\n</head>\n<body>\n<header><a href=\"");
  put(out, frame.root);
  put(out, "index.html\">ホスト一覧</a> <a href=\"");
  put(out, frame.root);
  put(out, "search.html\">検索</a></header>\n<main");
  // Pagefind leaves out pages without this attribute once it has met one that carries it.
  if (frame.searchable)
    put(out, " data-pagefind-body");
  put(out, ">\n");
}

void end_page(Output& out, const PageFrame&) {
  put(out, "</main>\n<footer>zudezuv ");
  put(out, tool_version());
  put(out, "</footer>\n</body>\n</html>\n");
}

void put_number(Output& out, std::int64_t value) {
  put_int(out, value);
}

void put_two(Output& out, int value) {
  put_int(out, value, 2, Pad::zero);
}

void put_date(Output& out, const PackedDate& date) {
  put_int(out, date.year, 4, Pad::zero);
  put(out, '-');
  put_two(out, date.month);
  put(out, '-');
  put_two(out, date.day);
}

void put_time(Output& out, const PackedTime& time, bool secs) {
  put_two(out, time.hours);
  put(out, ':');
  put_two(out, time.minutes);
  if (secs) {
    put(out, ':');
    put_two(out, time.seconds);
  }
}

void put_link_open(Output& out, const PageFrame& frame,
                   std::initializer_list<std::string_view> segments) {
  put(out, "<a href=\"");
  put(out, frame.root);
  bool first = true;
  for (std::string_view segment : segments) {
    if (!first)
      put(out, '/');
    first = false;
    // Splits at the first '#', which must not be escaped with the path: "a.html#n3" sends "a.html"
    // to put_url_segment and "#n3" out as it is. Without a '#', find gives npos and substr(0,
    // npos) is the whole segment.
    const std::size_t anchor = segment.find('#');
    put_url_segment(out, segment.substr(0, anchor));
    if (anchor != std::string_view::npos)
      put(out, segment.substr(anchor));
  }
  put(out, "\">");
}

void put_link_close(Output& out, std::string_view text) {
  put_escaped(out, text);
  put(out, "</a>");
}

} // namespace zudezuv::site
