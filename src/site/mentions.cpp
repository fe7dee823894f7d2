#include "site/mentions.h"

#include "site/site_paths.h"

namespace zudezuv::site {

std::string mention_path(const Mention& m, std::string_view set_folder) {
  switch (m.kind) {
  case MentionKind::note:
    return thread_page(set_folder, m.where, m.page) + "#" + note_anchor(m.anchor);
  case MentionKind::unreached:
    return unreached_page(set_folder, m.where) + "#" + record_anchor(m.anchor);
  case MentionKind::line:
    break;
  }
  // A line's page is named by its first date, packed in `anchor`.
  return day_page(set_folder, unpacked_date(m.anchor), m.page) + "#" + line_anchor(m.where);
}

bool earlier(const Mention& a, const Mention& b) {
  const auto key = [](const Mention& m) {
    return ((((static_cast<std::int64_t>(m.year) * 16 + m.month) * 32 + m.day) * 32 + m.hours) *
                64 +
            m.minutes) *
               64 +
           m.seconds;
  };
  const std::int64_t ka = key(a), kb = key(b);
  return ka != kb ? ka < kb : a.order < b.order;
}

} // namespace zudezuv::site
