/*
 * Joins a talk directory and room number into the room's two file paths, which differ only in
 * extension.
 */
#include "talk/talk_walk.h"

namespace zudezuv::talk {
namespace {

std::string room_file_path(std::string_view talk_dir, std::string_view room,
                           std::string_view extension) {
  std::string path;
  path.reserve(talk_dir.size() + 1 + room.size() + extension.size());
  // No separator is added: "talk/" and "12" give "talk/R12.IDX", but "talk" gives "talkR12.IDX".
  path.append(talk_dir).append("R").append(room).append(extension);
  return path;
}

} // namespace

TalkRoomPaths talk_room_paths(std::string_view room, std::string_view talk_dir) {
  return {room_file_path(talk_dir, room, ".IDX"), room_file_path(talk_dir, room, ".USR")};
}

} // namespace zudezuv::talk
