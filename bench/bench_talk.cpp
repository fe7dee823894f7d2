// The benchmark's talk room 1: forty users, and lines of 8 to 80 bytes (2 to
// 24 with short texts) spoken by them a few seconds to a minute and a half
// apart, or spread over the days of several years.
#include "bench/bench_data.h"
#include "fixture/talk_fixture.h"

#include <vector>

namespace zudezuv::bench {
namespace {

constexpr std::uint64_t talk_stream = 4;
constexpr int user_count = 40;

std::string user_id(int user) {
  std::string id = "USER";
  id += std::to_string(1000 + user);
  return id;
}

// Moments on a plain calendar of 28-day months: enough for dates that move.
fixture::Moment moment_at(std::int64_t seconds) {
  std::int64_t days = seconds / 86'400, in_day = seconds % 86'400;
  return {static_cast<int>(1990 + days / 336), static_cast<int>(1 + days / 28 % 12),
          static_cast<int>(1 + days % 28),     static_cast<int>(in_day / 3'600),
          static_cast<int>(in_day / 60 % 60),  static_cast<int>(in_day % 60)};
}

// The moments of `lines` lines spread over `days` days of the calendar from
// 1 January 1990: each day a share of them (a tenth of the mean to nearly
// twice it), at times of the evening and night that follow each other.
class DaysClock {
public:
  DaysClock(int days, int lines, Random r) : lines_(lines) {
    std::int64_t total = 0;
    for (int d = 0; d < days; ++d) {
      total += r.between(1, 19);
      weights_.push_back(total);
    }
    total_ = total;
  }

  // Called for each line in turn.
  fixture::Moment moment_of(int line) {
    while (line >= day_end_) {
      ++day_;
      day_first_ = day_end_;
      day_end_ = static_cast<int>(lines_ * weights_[static_cast<std::size_t>(day_)] / total_);
    }
    const int in_day = day_end_ - day_first_;
    const int second = 18 * 3'600 + (line - day_first_) * (6 * 3'600 - 1) / in_day;
    const CivilDate date = civil_date(day_);
    return {date.year, date.month, date.day, second / 3'600, second / 60 % 60, second % 60};
  }

private:
  std::int64_t lines_;
  std::vector<std::int64_t> weights_; // each day's weight, summed up to it
  std::int64_t total_ = 0;
  int day_ = -1;
  int day_first_ = 0; // the first line of this day
  int day_end_ = 0;   // the first line of the next day
};

} // namespace

void write_talk(const std::filesystem::path& root, const Scale& scale) {
  if (scale.talk_lines == 0)
    return;
  const std::filesystem::path dir = root / talk_dir;
  std::string stem = "R";
  stem += talk_room;

  ChunkWriter users(dir / (stem + ".USR"));
  users.append(fixture::talk_user_header("Bench").bytes);
  for (int user = 0; user < user_count; ++user) {
    Random r = random_for(talk_stream, static_cast<std::uint64_t>(user));
    std::string name;
    append_words(name, r, static_cast<std::size_t>(r.between(3, 16)), scale.style);
    users.append(
        fixture::talk_user(user_id(user), name, static_cast<std::uint8_t>(r.below(8))).bytes);
  }
  users.finish();

  ChunkWriter lines(dir / (stem + ".IDX"));
  lines.append(fixture::talk_room_header("Benchmark room: a long evening of chat").bytes);
  std::int64_t clock = 20 * 3'600;
  DaysClock days(scale.talk_days, scale.talk_lines, random_for(talk_stream, 0xDA75));
  std::string text;
  for (int line = 0; line < scale.talk_lines; ++line) {
    Random r = random_for(talk_stream, user_count + static_cast<std::uint64_t>(line));
    clock += r.between(2, 90);
    text.clear();
    append_words(text, r,
                 static_cast<std::size_t>(scale.short_texts ? r.between(2, 24) : r.between(8, 80)),
                 scale.style);
    const fixture::Moment when = scale.talk_days > 0 ? days.moment_of(line) : moment_at(clock);
    lines.append(
        fixture::talk_line(user_id(static_cast<int>(r.below(user_count))), when, text).bytes);
  }
  lines.finish();
}

} // namespace zudezuv::bench
