// The pages of one board: its thread index, one page per thread, the
// author and date indexes, and pages for the notes no thread reaches.
#pragma once

#include "site/site.h"

namespace zudezuv::site {

SetSummary write_board_pages(int dir_fd, Cp932Table& table, const SiteSet& set, SiteErrors& errors,
                             DataSetRun& run);

} // namespace zudezuv::site
