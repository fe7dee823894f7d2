// Everyone who wrote on the host's boards or spoke in its rooms, by ID: one
// index of them all, and for each a run of pages that lists their notes and
// lines with links to where each is shown. The data sets' printers hand
// their mentions over in batches to one sort on disk (SortedSpool), by ID
// and then in the order of the data sets and their walks, so that memory
// does not grow with the number of people or of their notes.
#pragma once

#include "site/mentions.h"
#include "site/site.h"

#include <cstddef>
#include <vector>

namespace zudezuv::site {

// A printer's mentions on their way to the index, a batch at a time.
class MentionBatch {
public:
  MentionBatch(PeopleIndex& people, std::size_t set_index);

  // Adds `m` (its `order` set here); false when the sort failed.
  bool add(Mention m);
  // Hands over what is held; false when the sort failed.
  bool flush();

private:
  PeopleIndex& people_;
  std::uint64_t set_order_;
  std::uint64_t next_ = 0;
  std::vector<Mention> held_;
};

void write_people_pages(int dir_fd, Cp932Table& table, const std::vector<SiteSet>& sets,
                        const std::vector<SetSummary>& summaries, const SiteOptions& options,
                        PeopleIndex& people, SiteErrors& errors);

} // namespace zudezuv::site
