// The MS-DOS packed date and time words of the host's records. Every 16-bit
// value decodes; nothing is range-checked, so a stored month of 13 stays 13.
#pragma once

#include <cstdint>

namespace zudezuv {

struct PackedDate {
  int year;  // 1980 + bits 9-15
  int month; // bits 5-8
  int day;   // bits 0-4
};

struct PackedTime {
  int hours;   // bits 11-15
  int minutes; // bits 5-10
  int seconds; // bits 0-4, times two
};

inline PackedDate decode_date(std::uint16_t word) {
  return {1980 + (word >> 9), (word >> 5) & 0x0F, word & 0x1F};
}

inline PackedTime decode_time(std::uint16_t word) {
  return {word >> 11, (word >> 5) & 0x3F, (word & 0x1F) * 2};
}

// The two-digit year that the listings print.
inline int two_digit_year(const PackedDate& date) {
  return date.year % 100;
}

} // namespace zudezuv
