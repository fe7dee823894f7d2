// A static website of a whole host: a front page of its boards, libraries
// and rooms, and below it the pages of each, and an index of everyone who
// wrote across them. Each data set's pages are made by one walk over its
// files (a board's by two: the first counts each thread's notes), written as
// the walk goes; what the front page shows of a data set, and the notes and
// lines of its people, are handed back in its summary.
#pragma once

#include "common/packed_datetime.h"
#include "dataset/data_set.h"
#include "encoding/text_decoding.h"
#include "site/site_files.h"

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace zudezuv::site {

// One data set of the host, and where its pages go.
struct SiteSet {
  const DataSet* data;
  std::string folder; // its pages' folder below the site, a safe name ("notes/NAME")
};

// What the whole site is made with.
struct SiteOptions {
  std::string title;     // the host's name on every page (UTF-8): ROOT's name, or --title
  bool search = false;   // a search page, and a link to it on every page
  std::string exported;  // "" or the folder ("data") where the host's export lies in the site,
                         // as the export lays it out: FOLDER/manifest.json, and each
                         // data set's JSON Lines at FOLDER/<its folder>.jsonl
  std::time_t built = 0; // the time the site is made, shown on its front page
};

// What the front page shows of one data set, and what the index of people
// takes from it.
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

// Everyone who wrote: each note and line of the host, gathered as the data
// sets' pages are written (by jobs at once: its additions are locked) and
// sorted on disk by writer (see site/people.h).
class PeopleIndex {
public:
  PeopleIndex();
  ~PeopleIndex();
  PeopleIndex(const PeopleIndex&) = delete;
  PeopleIndex& operator=(const PeopleIndex&) = delete;

  struct Sorted; // defined in site/people.cpp
  std::unique_ptr<Sorted> sorted;
};

// Opens and fills `table` for the pages: with the forms that the pages'
// block converter gives some single bytes (see html_text.cpp). Filled
// whole, it is only read after, so that threads may share it.
void open_site_table(Cp932Table& table);

// Writes the pages of data set `index` of the site below `dir_fd`, with
// `table` (made by open_site_table), giving its notes and lines to
// `people`; what became of its files goes in `run`.
SetSummary write_data_set_pages(int dir_fd, Cp932Table& table, const SiteSet& set,
                                std::size_t index, const SiteOptions& options, PeopleIndex& people,
                                SiteErrors& errors, DataSetRun& run);

// After every data set: writes the index of people and their pages, the
// front page, the stylesheet, and the search page and its script (with
// options.search).
void write_front_page(int dir_fd, Cp932Table& table, const std::vector<SiteSet>& sets,
                      const std::vector<SetSummary>& summaries, const SiteOptions& options,
                      PeopleIndex& people, SiteErrors& errors);

// The pages Pagefind is to index, as its --glob takes them: those that hold
// the host's own text (threads, notes no thread reaches, library entries,
// days of talk), not the indexes.
std::string_view searched_pages();

} // namespace zudezuv::site
