// The frame every page of the site shares: the document head with its
// Content-Security-Policy, the stylesheet and the ways to the front page,
// the index of people and (with a search index) the search page, and the
// footer with the tool's version. Pages lie at different depths below the
// site's root; every link is written relative to the page it stands on, so
// that it works from file:// and from any server.
#pragma once

#include "common/packed_datetime.h"
#include "encoding/text_decoding.h"
#include "output/output.h"
#include "site/site.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

namespace zudezuv::site {

// The tool's version, shown in every footer.
std::string_view tool_version();

// Writes a page's <title> text (in Place::attribute); begin_page ends it
// with the host's name.
using TitleWriter = std::function<void(Output&)>;

// The opening of a page's head, up to inside <title>, with `csp` as its
// Content-Security-Policy: begin_page's, and the search page's, which allows
// its own script.
void put_head_open(Output& out, std::string_view csp);

// Writes the head and the opening of the body, up to inside <main>.
void begin_page(Output& out, const SiteOptions& options, const PageFrame& frame,
                const TitleWriter& title);

// Closes <main> and writes the footer.
void end_page(Output& out);

// Numbers and dates, as the listings show them.
void put_number(Output& out, std::int64_t value);
void put_date(Output& out, const PackedDate& date);            // YYYY-MM-DD
void put_time(Output& out, const PackedTime& time, bool secs); // HH:MM or HH:MM:SS
void put_two(Output& out, int value);                          // at least two digits
void put_date_range(Output& out, const PackedDate& first, const PackedDate& last);

// The relative URL from the page of `frame` to `path` (from the site's
// root; it may end with "#anchor"): up to the folder both lie in, then down
// to it, each segment escaped as a URL's path segment; then the opening of
// a link to it.
void put_href(Output& out, const PageFrame& frame, std::string_view path);
void put_link_open(Output& out, const PageFrame& frame, std::string_view path);
// The tool's own text of a link, and its end.
void put_link_close(Output& out, std::string_view text);

// A page's way to its neighbours in a run of pages: the one before (when
// `previous` is not empty), the pages `up` (each a path and its text), and
// the one after (when `next` is not empty), as a list labelled `label`.
struct NavLink {
  std::string path;
  std::string_view text;
};
void put_step_nav(Output& out, const PageFrame& frame, std::string_view label,
                  std::string_view previous, std::initializer_list<NavLink> up,
                  std::string_view next);

// UTF-8 of the tool's or the user's (the host's name), escaped, with each
// byte that begins no UTF-8 character, and each control, written as U+FFFD.
void put_utf8_text(Output& out, std::string_view utf8);

} // namespace zudezuv::site
