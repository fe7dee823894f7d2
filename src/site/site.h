// A static website of a whole host: a front page of its boards, libraries
// and rooms, and below it the pages of each. Each data set's pages are made
// by one walk over its files, written as the walk goes; what the front page
// shows of a data set is handed back in its summary.
#pragma once

#include "common/packed_datetime.h"
#include "dataset/data_set.h"
#include "encoding/text_decoding.h"
#include "site/site_files.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zudezuv::site {

// One data set of the host, and where its pages go.
struct SiteSet {
  const DataSet* data;
  std::string folder; // its pages' folder below the site, a safe name ("notes/NAME")
};

// What the front page shows of one data set.
struct SetSummary {
  std::string title;        // host text: the board's title, the room's title
  std::string display_name; // host text: the board's display name, the room's label
  std::int64_t threads = 0; // boards
  std::int64_t items = 0;   // notes, entries, lines
  std::uint64_t bytes = 0;  // libraries: the sizes of their entries
  DateRange dates;
  bool readable = true; // false when its main file could not be read
  bool complete = true; // false when some file could not be opened or read to its end
};

// Writes the pages of one data set below `dir_fd`, with `table` (every row
// filled, so that threads may share it); what became of its files goes in
// `run`.
SetSummary write_data_set_pages(int dir_fd, Cp932Table& table, const SiteSet& set,
                                SiteErrors& errors, DataSetRun& run);

// Writes the front page, the stylesheet and the search page.
void write_front_page(int dir_fd, Cp932Table& table, const std::vector<SiteSet>& sets,
                      const std::vector<SetSummary>& summaries, SiteErrors& errors);

} // namespace zudezuv::site
