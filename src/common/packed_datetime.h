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

// Whether `date` is a day of the calendar (a month of 1 to 12 and a day of
// that month), which a stored word need not be.
inline bool is_calendar_date(const PackedDate& date) {
  constexpr int days_in_month[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (date.month < 1 || date.month > 12 || date.day < 1)
    return false;
  const bool leap = date.year % 4 == 0 && (date.year % 100 != 0 || date.year % 400 == 0);
  return date.day <= (date.month == 2 && leap ? 29 : days_in_month[date.month - 1]);
}

// Whether `time` is a time of day.
inline bool is_clock_time(const PackedTime& time) {
  return time.hours <= 23 && time.minutes <= 59 && time.seconds <= 59;
}

// The first and last of the calendar dates of a data set, and how many of
// its stored dates are no date at all, which are counted apart rather than
// shown as an end of the range.
struct DateRange {
  bool any = false; // some date was a calendar date
  PackedDate first{}, last{};
  std::uint64_t impossible = 0;
};

// Widens `range` to take `date` in, or counts it as impossible.
inline void take_date(DateRange& range, const PackedDate& date) {
  if (!is_calendar_date(date)) {
    ++range.impossible;
    return;
  }
  const auto key = [](const PackedDate& d) { return (d.year * 16 + d.month) * 32 + d.day; };
  if (!range.any || key(date) < key(range.first))
    range.first = date;
  if (!range.any || key(date) > key(range.last))
    range.last = date;
  range.any = true;
}

// The two-digit year that the listings print.
inline int two_digit_year(const PackedDate& date) {
  return date.year % 100;
}

} // namespace zudezuv
