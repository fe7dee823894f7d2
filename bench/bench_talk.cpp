// The benchmark's talk room 1: forty users, and lines of 8 to 80 bytes
// spoken by them a few seconds to a minute and a half apart.
#include "bench/bench_data.h"
#include "fixture/talk_fixture.h"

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

} // namespace

void write_talk(const std::filesystem::path& root, const Scale& scale) {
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
  std::string text;
  for (int line = 0; line < scale.talk_lines; ++line) {
    Random r = random_for(talk_stream, user_count + static_cast<std::uint64_t>(line));
    clock += r.between(2, 90);
    text.clear();
    append_words(text, r, static_cast<std::size_t>(r.between(8, 80)), scale.style);
    lines.append(
        fixture::talk_line(user_id(static_cast<int>(r.below(user_count))), moment_at(clock), text)
            .bytes);
  }
  lines.finish();
}

} // namespace zudezuv::bench
