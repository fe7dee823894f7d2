// What a person is told on standard error, beside the listing, of the words
// typed after the switch: the parameters left out, and, for a data file that
// is not there, the near misses the directories hold (the board names
// closest to a misspelt one, the libraries of a FILER directory given as a
// library, the rooms of a TALK directory). Nothing here changes what is
// listed.
#pragma once

#include "kinds/format_table.h"

#include <string>
#include <string_view>
#include <vector>

namespace zudezuv {

// A switch word as the dispatch matched it.
struct TypedSwitch {
  std::string_view program;    // the name that begins the messages
  std::string_view word;       // "/BI"
  std::string_view parameters; // "NAME BBSDIR/ OTHERSDIR/"
  DataSetKind kind;
  bool with_texts; // /BA and /FA: the note texts or the descriptions are read too
};

// The paths of the data files the listing reads, in the order it opens
// them, as the walks' path builders make them from the switch's parameters
// `words` (parameter_count of them).
std::vector<std::string> files_read(const TypedSwitch& typed, const std::string_view* words);

// When `given` words followed the switch, fewer than it takes, one line
// that names what is missing and the files then looked for in the current
// directory: "PROGRAM: /BI needs the OTHERS directory (PROGRAM /BI NAME
// BBSDIR/ OTHERSDIR/); reading ALIAS.BBS in the current directory". The
// words given come first in `words`, the rest are empty.
void report_missing_parameters(const TypedSwitch& typed, int given, const std::string_view* words);

// The hint for a data file of this listing that is not there, or "": the
// run's near_miss (see Diagnostics) while the listing runs. `words` are the
// switch's parameters as the viewer gets them.
void set_near_miss_hints(const TypedSwitch& typed, const std::string_view* words);

// The number of single-byte edits (insert, delete, change, swap two side by
// side) that make `a` out of `b`, the case of A to Z ignored.
std::size_t edit_distance(std::string_view a, std::string_view b);

} // namespace zudezuv
