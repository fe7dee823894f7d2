/*
 * Scans a directory once, stopping at an exact match and otherwise gathering the names that differ
 * only in case; how many were gathered decides between other_case, ambiguous and missing.
 */
#include "common/name_lookup.h"

#include "common/ascii_case.h"

#include <algorithm>
#include <dirent.h>

namespace zudezuv {

FoundName find_name(const std::string& dir, std::string_view name) {
  FoundName found;
  DIR* listing = ::opendir(dir.empty() ? "." : dir.c_str());
  if (listing == nullptr)
    return found;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string_view entry_name = entry->d_name;
    if (entry_name == name) {
      found.match = NameMatch::exact;
      break;
    }
    if (equal_ignoring_case(entry_name, name))
      found.candidates.emplace_back(entry_name);
  }
  ::closedir(listing);
  if (found.match == NameMatch::exact) {
    found.name = name;
    // Case variants listed before the exact entry may already be gathered; the exact name
    // overrides them.
    found.candidates.clear();
  } else if (found.candidates.size() == 1) {
    found.match = NameMatch::other_case;
    found.name = std::move(found.candidates.front());
    found.candidates.clear();
  } else if (!found.candidates.empty()) {
    found.match = NameMatch::ambiguous;
    // readdir promises no order, so sorting keeps the result repeatable.
    std::sort(found.candidates.begin(), found.candidates.end());
  }
  return found;
}

} // namespace zudezuv
