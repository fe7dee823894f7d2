// The pages of one file library: its entries in index order with their
// descriptions, and the library's files copied beside them.
#pragma once

#include "site/site.h"

namespace zudezuv::site {

SetSummary write_library_pages(int dir_fd, Cp932Table& table, const SiteSet& set,
                               SiteErrors& errors, DataSetRun& run);

// A name from the host's files as a file name in the site: kept when it is
// plain (A-Z a-z 0-9 . _ -, not "." or "..", at most 200 bytes), otherwise
// every other byte (and the dots of "." and "..") as %HH.
std::string site_file_name(std::string_view raw);

} // namespace zudezuv::site
