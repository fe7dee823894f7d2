// The pages of one talk room: its own page with its users, a page for each
// day of talk (named by its date, in folders by year and month, in pages of
// bounded length), and the year-and-month index with each month's days.
#pragma once

#include "site/site.h"

namespace zudezuv::site {

SetSummary write_room_pages(int dir_fd, Cp932Table& table, const SiteSet& set, std::size_t index,
                            const SiteOptions& options, PeopleIndex& people, SiteErrors& errors,
                            DataSetRun& run);

} // namespace zudezuv::site
