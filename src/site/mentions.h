// A note or a line of talk as an index lists it: who wrote it and when,
// its title or text, and where its page shows it. Mentions are spooled in
// this fixed size while a walk goes on and read back sorted after it (the
// months of a board, the index of people), so that memory does not grow
// with the host.
#pragma once

#include "common/packed_datetime.h"
#include "site/page.h"
#include "site/site_files.h"

#include <cstdint>
#include <cstring>
#include <string_view>

namespace zudezuv::site {

enum class MentionKind : std::uint8_t {
  note,      // a note of a thread: `where` its entry, `page` its page, `anchor` its place
  unreached, // a note no thread reaches: `where` its page, `anchor` its record
  line,      // a writer's lines of one day on one page: `where` the first one's
             // record; the page's first date packed in `anchor` ((year * 16 +
             // month) * 32 + day), and that page's part in `page`
};

struct Mention {
  SortKey key;             // what it is sorted by: see each spool
  std::uint64_t order = 0; // its data set's place and its own in the data set's walk
  std::int64_t where = 0;
  std::int32_t page = 0;
  std::int32_t anchor = 0;
  std::int16_t year = 0;
  std::uint8_t month = 0, day = 0, hours = 0, minutes = 0, seconds = 0;
  MentionKind kind = MentionKind::note;
  bool deleted = false;
  // Lines: how many the writer spoke on that day's page, from this one on,
  // and the time of the last of them.
  std::uint32_t lines = 1;
  std::uint8_t last_hours = 0, last_minutes = 0, last_seconds = 0;
  std::uint8_t id_length = 0, handle_length = 0, text_length = 0;
  char id[8] = {};
  char handle[16] = {};
  char text[80] = {};

  std::string_view id_text() const { return {id, id_length}; }
  std::string_view handle_text() const { return {handle, handle_length}; }
  std::string_view text_text() const { return {text, text_length}; }
  PackedDate date() const { return {year, month, day}; }
  PackedTime time() const { return {hours, minutes, seconds}; }
  PackedTime last_time() const { return {last_hours, last_minutes, last_seconds}; }
};

// Copies at most `N` bytes of `from` into `to`, and sets `length`.
template <std::size_t N>
void set_text(char (&to)[N], std::uint8_t& length, std::string_view from) {
  length = static_cast<std::uint8_t>(from.size() < N ? from.size() : N);
  std::memcpy(to, from.data(), length);
}

inline void set_when(Mention& m, const PackedDate& date, const PackedTime& time) {
  m.year = static_cast<std::int16_t>(date.year);
  m.month = static_cast<std::uint8_t>(date.month);
  m.day = static_cast<std::uint8_t>(date.day);
  m.hours = static_cast<std::uint8_t>(time.hours);
  m.minutes = static_cast<std::uint8_t>(time.minutes);
  m.seconds = static_cast<std::uint8_t>(time.seconds);
}

// A date packed in one number, in its order, and back (a line's mention
// names its page by the page's first date so).
inline std::int32_t packed_date(const PackedDate& date) {
  return (date.year * 16 + date.month) * 32 + date.day;
}

inline PackedDate unpacked_date(std::int32_t date) {
  return {date / 512, date / 32 % 16, date % 32};
}

// The page where the mention is shown, from the site's root, for the data
// set in `set_folder`; its anchor there; and both ("PAGE#ANCHOR").
std::string mention_page(const Mention& m, std::string_view set_folder);
std::string mention_anchor(const Mention& m);
std::string mention_path(const Mention& m, std::string_view set_folder);

// Whether two mentions of one data set are shown on the same page.
bool same_page(const Mention& a, const Mention& b);

// The key that sorts mentions by date and time, then by `order`.
SortKey by_date(const Mention& m);

} // namespace zudezuv::site
