/*
 * Turns a mention into its page, its anchor or both, tells whether two share a page, and makes
 * their date key. `where` and `anchor` change meaning with `kind`, so code reading them must
 * switch on it.
 */
#include "site/mentions.h"

#include "site/site_paths.h"

namespace zudezuv::site {

std::string mention_page(const Mention& m, std::string_view set_folder) {
  switch (m.kind) {
  case MentionKind::note:
    return thread_page(set_folder, m.where, m.page);
  case MentionKind::unreached:
    return unreached_page(set_folder, m.where);
  case MentionKind::line:
    break;
  }
  // A line's page is named by its first date, packed in `anchor`.
  return day_page(set_folder, unpacked_date(m.anchor), m.page);
}

std::string mention_anchor(const Mention& m) {
  switch (m.kind) {
  case MentionKind::note:
    return note_anchor(m.anchor);
  case MentionKind::unreached:
    return record_anchor(m.anchor);
  case MentionKind::line:
    break;
  }
  // For a line, `anchor` already holds the page's date, so the record in `where` names the spot.
  return line_anchor(m.where);
}

std::string mention_path(const Mention& m, std::string_view set_folder) {
  return mention_page(m, set_folder) + "#" + mention_anchor(m);
}

bool same_page(const Mention& a, const Mention& b) {
  if (a.kind != b.kind || a.page != b.page)
    return false;
  switch (a.kind) {
  case MentionKind::note:
  case MentionKind::unreached:
    return a.where == b.where;
  case MentionKind::line:
    break;
  }
  // `where` is left out here: two writers' lines on one page start at different records.
  return a.anchor == b.anchor;
}

SortKey by_date(const Mention& m) {
  // Each multiplier exceeds its field's largest value, so no field carries into the next and
  // numeric order is time order: 23:59:59 stays below the next day's 00:00:00.
  const auto when = static_cast<std::uint64_t>(
      ((((static_cast<std::int64_t>(m.year) * 16 + m.month) * 32 + m.day) * 32 + m.hours) * 64 +
       m.minutes) *
          64 +
      m.seconds);
  return {when, m.order};
}

} // namespace zudezuv::site
