// What `list` says of each data set: its names and title as stored, its
// counts, the range of its dates, and which of its files end in a partial
// record. Made by printers of the walks that count what the walks hand
// them; kept as the host's bytes, decoded only where they are printed.
#pragma once

#include "common/packed_datetime.h"
#include "host/data_sets.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zudezuv::host {

struct DateRange {
  bool any = false;
  PackedDate first{}, last{};
};

// Widens `range` to take `date` in (dates compared as their stored words).
void take_date(DateRange& range, const PackedDate& date);

struct Summary {
  std::string label; // a board's display name, a room's label (host text)
  std::string title; // a board's title, a room's title (host text)
  // A board: threads and notes (those of its threads, deleted ones too).
  // A library: entries (the records of a number other than 0) and the sum
  // of their file sizes. A room: lines and users.
  std::uint64_t first_count = 0, second_count = 0;
  DateRange dates;
  std::vector<std::string> damaged; // the paths of files that end in a partial record
};

// Reads data set `data_set` whole through its walk and sums it up.
Summary summarize(const DataSet& data_set);

} // namespace zudezuv::host
