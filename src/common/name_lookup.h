// A name of a directory found as MS-DOS finds it: the exact name first,
// else the one name that equals it without regard to the case of A to Z.
// Two or more such names and no exact one: none is taken, and the caller
// can say which they were.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zudezuv {

enum class NameMatch { exact, other_case, ambiguous, missing };

struct FoundName {
  NameMatch match = NameMatch::missing;
  std::string name;                    // as it stands in the directory: exact or other_case
  std::vector<std::string> candidates; // ambiguous: the names in other case, sorted
};

// Looks `name` up in directory `dir` (the current one when empty). Only the
// entry's name is compared: what kind of entry it is is the caller's
// business. A directory that cannot be read holds no name.
FoundName find_name(const std::string& dir, std::string_view name);

} // namespace zudezuv
