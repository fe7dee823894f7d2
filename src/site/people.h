// Everyone who wrote on the host's boards or spoke in its rooms, by ID: one
// index of them all, and for each a run of pages that lists their notes and
// lines with links to where each is shown. The data sets' printers hand
// their mentions over in batches to one sort on disk (SortedSpool), by ID
// and then in the order of the data sets and their walks, so that memory
// does not grow with the number of people or of their notes.
#pragma once

#include "site/mentions.h"
#include "site/site.h"

#include <array>
#include <cstddef>
#include <string>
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

// Links to writers' first pages from the pages of the data sets (which lie
// outside people/): each ID's link made once, for the IDs met last, as a
// board's or room's pages name the same writers again and again.
class PersonLinks {
public:
  // Opens a link to the page of `id` from the page of `frame`.
  void put_open(Output& out, const PageFrame& frame, std::string_view id);

private:
  struct Slot {
    std::string id;
    std::string href; // from the site's root, escaped
    bool used = false;
  };
  std::array<Slot, 64> slots_{};
};

void write_people_pages(int dir_fd, Cp932Table& table, const std::vector<SiteSet>& sets,
                        const std::vector<SetSummary>& summaries, const SiteOptions& options,
                        PeopleIndex& people, SiteErrors& errors);

} // namespace zudezuv::site
