// Where each page of the site lies, from the site's root: one place for the
// layout, so that the page that is written and every link to it agree. A
// name follows from what the page shows (a thread's entry, a date, a
// writer's ID) and never from the order of the run, so that a page keeps
// its address from one build of the same host to the next. No folder holds
// more than about a thousand pages: numbered pages lie in folders of a
// thousand (t/12/12345.html), dates in a folder per year and month, people
// in a thousand folders by a hash of their ID.
#pragma once

#include "common/packed_datetime.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace zudezuv::site {

// "N/1000/N": page N in its folder of a thousand.
std::string fanned(std::int64_t number);

// A board's pages, below its folder ("notes/NAME").
std::string thread_page(std::string_view board, std::int64_t entry, std::int64_t page);
std::string thread_index_page(std::string_view board, std::int64_t page);
std::string unreached_page(std::string_view board, std::int64_t page);

// A board's or room's year-and-month index, and the pages of one month
// (a board's notes, a room's days).
std::string months_page(std::string_view set_folder);
std::string month_page(std::string_view set_folder, int year, int month, std::int64_t page);

// A room's day: the `part`-th page of lines spoken on that date (from 1).
std::string day_page(std::string_view room, const PackedDate& date, int part);

// A library's pages of entries, and the folder of its copied files.
std::string entries_page(std::string_view library, std::int64_t page);
std::string library_file(std::string_view library, std::int64_t rank, std::string_view safe);

// The index of everyone who wrote, and each one's pages.
std::string people_page(std::int64_t page);
std::string person_page(std::string_view id, std::int64_t page);

// The anchors of a note (by its place in its thread, from 1), of a note no
// thread reaches (by its record), of a library entry and of a line of talk
// (by their records).
std::string note_anchor(std::int64_t ordinal);
std::string record_anchor(std::int64_t record);
std::string entry_anchor(std::int64_t record);
std::string line_anchor(std::int64_t record);

// The pages Pagefind indexes (see site.h).
inline constexpr std::string_view searched_glob =
    "{notes/*/t/**/*.html,notes/*/u/**/*.html,library/*/e/**/*.html,talk/*/d/**/*.html}";

// A name made of a host's bytes (a library file's, a writer's ID) for a
// file of the site: a plain name (only A-Z a-z 0-9 . _ -, neither "." nor
// "..", at most 200 bytes) stays as it is; in any other each other byte,
// and the dots of "." and "..", becomes %HH. Never empty ("%" for "").
std::string site_file_name(std::string_view raw);

} // namespace zudezuv::site
