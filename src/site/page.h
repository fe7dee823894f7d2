// The frame every page of the site shares: the document head with its
// Content-Security-Policy, the stylesheet and a way back to the front page,
// and the footer with the tool's version. Pages lie at different depths
// below the site's root; each names its root as a relative prefix ("",
// "../", "../../"), so every link works from file:// and from any server.
#pragma once

#include "common/packed_datetime.h"
#include "encoding/text_decoding.h"
#include "output/output.h"

#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace zudezuv::site {

// The tool's version, shown in every footer.
std::string_view tool_version();

// A page's place: its root prefix, and whether the search index should
// take its text (the pages of notes, entries and lines; not the indexes,
// which only repeat them).
struct PageFrame {
  std::string_view root; // "" or "../" repeated
  bool searchable = false;
};

// What a page's title is made of: a text of the tool's own, then an
// optional host text (code page 932) after it.
struct PageTitle {
  std::string_view own;
  std::string_view host = {};
};

// The opening of a page's head, up to inside <title>, with `csp` as its
// Content-Security-Policy: begin_page's, and the search page's, which allows
// its own script.
void put_head_open(Output& out, std::string_view csp);

// Writes the head and the opening of the body, up to inside <main>.
void begin_page(Output& out, Cp932Table& table, const PageFrame& frame, const PageTitle& title);

// Closes <main> and writes the footer.
void end_page(Output& out, const PageFrame& frame);

// Numbers and dates, as the listings show them.
void put_number(Output& out, std::int64_t value);
void put_date(Output& out, const PackedDate& date);            // YYYY-MM-DD
void put_time(Output& out, const PackedTime& time, bool secs); // HH:MM or HH:MM:SS
void put_two(Output& out, int value);                          // at least two digits

// Opens a link to `root` followed by `segments` joined by '/', each one
// escaped as a URL's path segment; a segment may end with "#anchor" only
// when it is the last and made of plain names.
void put_link_open(Output& out, const PageFrame& frame,
                   std::initializer_list<std::string_view> segments);
// The tool's own text of a link, and its end.
void put_link_close(Output& out, std::string_view text);

} // namespace zudezuv::site
