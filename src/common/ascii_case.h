// Names compared as MS-DOS compares them: A to Z equal to a to z, every
// other byte only to itself.
#pragma once

#include <algorithm>
#include <string_view>

namespace zudezuv {

inline char ascii_lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}

inline bool equal_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return ascii_lower(x) == ascii_lower(y);
         });
}

} // namespace zudezuv
