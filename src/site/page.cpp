#include "site/page.h"

#include "format/format.h"
#include "site/html_text.h"
#include "site/site_paths.h"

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

// The length of the UTF-8 character that `lead` begins, when `p` (`n`
// bytes) holds all of it validly; 0 otherwise.
std::size_t utf8_length(const unsigned char* p, std::size_t n) {
  const unsigned char lead = p[0];
  std::size_t length = 0;
  std::uint32_t least = 0;
  if (lead >= 0xC2 && lead <= 0xDF)
    length = 2, least = 0x80;
  else if (lead >= 0xE0 && lead <= 0xEF)
    length = 3, least = 0x800;
  else if (lead >= 0xF0 && lead <= 0xF4)
    length = 4, least = 0x10000;
  if (length == 0 || length > n)
    return 0;
  std::uint32_t code = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if ((p[i] & 0xC0) != 0x80)
      return 0;
    code = (code << 6) | (p[i] & 0x3F);
  }
  // Not the shortest form, past Unicode, a surrogate, or a C1 control
  // (which a page may not hold).
  if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF) || code < 0xA0)
    return 0;
  return length;
}

} // namespace

void put_head_open(Output& out, std::string_view csp) {
  put(out, "<!DOCTYPE html>\n<html lang=\"ja\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
           "<meta http-equiv=\"Content-Security-Policy\" content=\"");
  put(out, csp);
  put(out, "\">\n<title>");
}

void begin_page(Output& out, const SiteOptions& options, const PageFrame& frame,
                const TitleWriter& title) {
  put_head_open(out, policy);
  title(out);
  put(out, " — ");
  put_utf8_text(out, options.title);
  put(out, "</title>\n<link rel=\"stylesheet\" href=\"");
  put(out, frame.root);
  put(out, "style.css\">\n</head>\n<body>\n<header><nav aria-label=\"サイト\">");
  put_link_open(out, frame, "index.html");
  put_utf8_text(out, options.title);
  put(out, "</a> ");
  put_link_open(out, frame, people_page(1));
  put(out, "投稿者一覧</a>");
  if (options.search) {
    put(out, " ");
    put_link_open(out, frame, "search.html");
    put(out, "検索</a>");
  }
  put(out, "</nav></header>\n<main>\n");
}

void end_page(Output& out) {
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

namespace {

// Two digits of `value` (0 to 99) at `to`.
void two_digits_at(char* to, int value) {
  to[0] = static_cast<char>('0' + value / 10 % 10);
  to[1] = static_cast<char>('0' + value % 10);
}

} // namespace

void put_date(Output& out, const PackedDate& date) {
  // Years are 1980 to 2107, months and days below 100: all in fixed places.
  char text[10];
  two_digits_at(text, date.year / 100);
  two_digits_at(text + 2, date.year % 100);
  text[4] = '-';
  two_digits_at(text + 5, date.month);
  text[7] = '-';
  two_digits_at(text + 8, date.day);
  put(out, std::string_view(text, sizeof text));
}

void put_time(Output& out, const PackedTime& time, bool secs) {
  char text[8];
  two_digits_at(text, time.hours);
  text[2] = ':';
  two_digits_at(text + 3, time.minutes);
  text[5] = ':';
  two_digits_at(text + 6, time.seconds);
  put(out, std::string_view(text, secs ? 8 : 5));
}

void put_date_range(Output& out, const PackedDate& first, const PackedDate& last) {
  put_date(out, first);
  if (first.year != last.year || first.month != last.month || first.day != last.day) {
    put(out, " – ");
    put_date(out, last);
  }
}

void put_href(Output& out, const PageFrame& frame, std::string_view path) {
  const std::size_t anchor = path.find('#');
  const std::string_view file = path.substr(0, anchor);
  // The folders that the page and the target share are left out, and a
  // "../" for each other folder of the page's.
  const std::string_view folder = frame.folder;
  std::size_t shared = 0;
  for (std::size_t i = 0; i < folder.size() && i < file.size() && folder[i] == file[i]; ++i)
    if (folder[i] == '/')
      shared = i + 1;
  for (std::size_t i = shared; i < folder.size(); ++i)
    if (folder[i] == '/')
      put(out, "../");
  std::size_t from = shared;
  while (true) {
    const std::size_t slash = file.find('/', from);
    put_url_segment(out, file.substr(from, slash - from));
    if (slash == std::string_view::npos)
      break;
    put(out, '/');
    from = slash + 1;
  }
  if (anchor != std::string_view::npos)
    put(out, path.substr(anchor));
}

void put_link_open(Output& out, const PageFrame& frame, std::string_view path) {
  put(out, "<a href=\"");
  put_href(out, frame, path);
  put(out, "\">");
}

void put_link_close(Output& out, std::string_view text) {
  put_escaped(out, text);
  put(out, "</a>");
}

void put_step_nav(Output& out, const PageFrame& frame, std::string_view label,
                  std::string_view previous, std::initializer_list<NavLink> up,
                  std::string_view next) {
  put(out, "<nav class=\"pages\" aria-label=\"");
  put_escaped(out, label);
  put(out, "\"><ul>");
  const auto item = [&](std::string_view path, std::string_view text) {
    put(out, "<li>");
    put_link_open(out, frame, path);
    put_link_close(out, text);
    put(out, "</li>");
  };
  if (!previous.empty())
    item(previous, "前のページ");
  for (const NavLink& link : up)
    item(link.path, link.text);
  if (!next.empty())
    item(next, "次のページ");
  put(out, "</ul></nav>\n");
}

void put_utf8_text(Output& out, std::string_view utf8) {
  const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
  const std::size_t n = utf8.size();
  std::size_t from = 0, i = 0;
  while (i < n) {
    if (p[i] >= 0x20 && p[i] < 0x7F) {
      ++i;
      continue;
    }
    const std::size_t length = p[i] < 0x80 ? 0 : utf8_length(p + i, n - i);
    if (length != 0) {
      i += length;
      continue;
    }
    put_escaped(out, utf8.substr(from, i - from));
    put(out, "\xEF\xBF\xBD");
    from = ++i;
  }
  put_escaped(out, utf8.substr(from));
}

} // namespace zudezuv::site
