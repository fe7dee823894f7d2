// The pages of one file library: its entries in index order with their
// descriptions, in pages, and the library's files copied beside them.
#pragma once

#include "site/site.h"

namespace zudezuv::site {

SetSummary write_library_pages(int dir_fd, Cp932Table& table, const SiteSet& set,
                               const SiteOptions& options, SiteErrors& errors, DataSetRun& run);

} // namespace zudezuv::site
