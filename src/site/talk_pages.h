// The pages of one talk room: its users with their marks, then its lines in
// file order, a page for each day.
#pragma once

#include "site/site.h"

namespace zudezuv::site {

SetSummary write_room_pages(int dir_fd, Cp932Table& table, const SiteSet& set, SiteErrors& errors,
                            DataSetRun& run);

} // namespace zudezuv::site
