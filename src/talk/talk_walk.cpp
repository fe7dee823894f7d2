/*
 * Builds the paths of a room's two files from its number, and gets the number back from a line
 * file's name.
 */
#include "talk/talk_walk.h"

#include "common/ascii_case.h"

#include <algorithm>

namespace zudezuv::talk {
namespace {

std::string room_file_path(std::string_view talk_dir, std::string_view room,
                           std::string_view extension) {
  std::string path;
  path.reserve(talk_dir.size() + 1 + room.size() + extension.size());
  // No separator is added, so talk_dir must end in its own: "T/" and "07" give T/R07.IDX.
  path.append(talk_dir).append("R").append(room).append(extension);
  return path;
}

} // namespace

TalkRoomPaths talk_room_paths(std::string_view room, std::string_view talk_dir) {
  return {room_file_path(talk_dir, room, ".IDX"), room_file_path(talk_dir, room, ".USR")};
}

std::string_view room_of_line_file(std::string_view name) {
  constexpr std::string_view extension = ".IDX";
  // The length is tested first, as front() and the suffix offset need it.
  if (name.size() < 1 + extension.size() || ascii_lower(name.front()) != 'r' ||
      !equal_ignoring_case(name.substr(name.size() - extension.size()), extension))
    return {};
  const std::string_view room = name.substr(1, name.size() - 1 - extension.size());
  // all_of holds for no characters, so R.IDX needs the empty test.
  const bool number = !room.empty() && std::all_of(room.begin(), room.end(),
                                                   [](char c) { return c >= '0' && c <= '9'; });
  return number ? room : std::string_view();
}

} // namespace zudezuv::talk
