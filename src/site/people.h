// Everyone who wrote on the host's boards or spoke in its rooms, by ID: one
// index of them all, and for each a run of pages that lists their notes and
// lines with links to where each is shown. The data sets' mentions are
// merged in one sort on disk (SortedSpool), by ID and then in the order of
// the data sets and their walks, so that memory does not grow with the
// number of people or of their notes.
#pragma once

#include "site/site.h"

#include <vector>

namespace zudezuv::site {

void write_people_pages(int dir_fd, Cp932Table& table, const std::vector<SiteDataSet>& sets,
                        const std::vector<SetSummary>& summaries, const SiteOptions& options,
                        SiteErrors& errors);

} // namespace zudezuv::site
