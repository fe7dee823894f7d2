// The pages of one board: its thread index in pages, each thread in pages
// of a hundred notes, the year-and-month index with each month's notes, and
// pages for the notes no thread reaches.
#pragma once

#include "site/site.h"

namespace zudezuv::site {

SetSummary write_board_pages(int dir_fd, Cp932Table& table, const SiteSet& set, std::size_t index,
                             const SiteOptions& options, PeopleIndex& people, SiteErrors& errors,
                             DataSetRun& run);

} // namespace zudezuv::site
