// The clock of the full listing: hours 0 to 11 are "am", 12 and later "pm"
// less 12, and a shown hour of 0 is 12. Hours past 23 (a damaged time word)
// go through the same rule, so 24 shows as 12 "pm" and 31 as 19 "pm".
#pragma once

#include <string_view>

namespace zudezuv {

struct TwelveHour {
  int hour;
  std::string_view suffix; // "am" or "pm"
};

inline TwelveHour twelve_hour(int hours) {
  TwelveHour shown = hours < 12 ? TwelveHour{hours, "am"} : TwelveHour{hours - 12, "pm"};
  if (shown.hour == 0)
    shown.hour = 12;
  return shown;
}

} // namespace zudezuv
