// The formats of a host's data sets in one table: each kind's names, its
// switch words and their parameters, the files its walk reads, and how a
// data set is made of the words that name it. Code that does something for
// every kind visits the table (visit_kind) instead of switching over the
// kind, so that a new format is one entry here and one printer in each
// printer family.
#pragma once

#include "dataset/data_set.h"

#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace zudezuv {

// What a switch asks of a data set's listing or export: the whole of it
// (/BA, /FA, /TA) or its short form (/BI the index, /FI the table, /TI the
// lines alone).
enum class ListingForm { whole, brief };

struct Format {
  DataSetKind kind;
  std::string_view name;     // "notes": the manifest's kind, the export's folder
  std::string_view singular; // "board": what list, progress and the pages call one
  std::string_view plural;   // "boards"
  // The switches of zudezuv that list it, in the order of ListingForm:
  // "/BA", then "/BI".
  std::string_view switches[2];
  std::string_view parameters; // as --help shows them: "NAME BBSDIR/ OTHERSDIR/"
  int parameter_count;         // the words after the switch...
  int first_directory_word;    // ...and the first of them that names a directory
  // What each parameter is, in the order typed: "the note file's name".
  std::span<const std::string_view> parameter_names;
  // The walk's names of its files, in the order of DataSet::files.
  std::span<const std::string_view> files;
};

std::span<const Format> all_formats();

const Format& format_of(DataSetKind kind);

// The data set of `kind` named by `name` and the directory words: a board's
// NAME, BBSDIR/ and OTHERSDIR/; a library's directory LIBDIR/ (`name` is the
// library's own name, when known); a room's ROOM and TALKDIR/. Its files'
// paths are made as the walks name them: each directory word used whole,
// with the file's name appended.
DataSet make_data_set(DataSetKind kind, std::string_view name, std::string_view dir,
                      std::string_view others = {});

// The data set that the words after a switch name: `words` holds the
// format's parameter_count words, each empty when it was not typed.
DataSet data_set_of_words(DataSetKind kind, const std::string_view* words);

// The words after the switch that name `set` (parameter_count of them).
std::vector<std::string> parameter_words(const DataSet& set);

// The switch and words of zudezuv (and zudezuv-json) that list `set` whole:
// /BA NAME BBSDIR/ OTHERSDIR/, /FA LIBDIR/, /TA ROOM TALKDIR/.
std::vector<std::string> switch_words(const DataSet& set);

template <DataSetKind Kind>
using KindTag = std::integral_constant<DataSetKind, Kind>;

// Calls `visitor` with the kind as a type, KindTag<kind>, so that each kind
// may be handed to its own walk and printer.
template <class Visitor>
decltype(auto) visit_kind(DataSetKind kind, Visitor&& visitor) {
  switch (kind) {
  case DataSetKind::notes:
    return visitor(KindTag<DataSetKind::notes>{});
  case DataSetKind::library:
    return visitor(KindTag<DataSetKind::library>{});
  case DataSetKind::talk:
    break;
  }
  return visitor(KindTag<DataSetKind::talk>{});
}

} // namespace zudezuv
