// What `list` says of each data set: its names and title as stored, its
// counts and the range of its dates. Made by printers of the walks that
// count what the walks hand them; kept as the host's bytes, decoded only
// where they are printed.
#pragma once

#include "common/packed_datetime.h"
#include "dataset/data_set.h"

#include <cstdint>
#include <string>

namespace zudezuv::host {

struct Summary {
  std::string label; // a board's display name, a room's label (host text)
  std::string title; // a board's title, a room's title (host text)
  // A board: threads and notes (those of its threads, deleted ones too).
  // A library: entries (the records of a number other than 0) and the sum
  // of their file sizes. A room: lines and users.
  std::uint64_t first_count = 0, second_count = 0;
  DateRange dates;
};

// Reads data set `set` whole through its walk and sums it up in `summary`;
// returns what became of its files.
DataSetRun summarize(const DataSet& set, Summary& summary);

} // namespace zudezuv::host
