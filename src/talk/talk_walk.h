// The walk over one talk room's two files, apart from how it is printed:
// the text listing of /TA and /TI and any other form of the room take the
// same records in the same order, with the same guards.
#pragma once

#include "common/input.h"
#include "talk/talk_records.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace zudezuv::talk {

// What is known of the room once its header has been read.
struct TalkRoom {
  std::string_view room;   // the room number as typed
  std::int64_t line_count; // whole line records after the header, from the file's size
  TalkRoomHeader header;
};

// talk_dir + "R" + room + extension, each used whole.
inline std::string room_file_path(std::string_view talk_dir, std::string_view room,
                                  std::string_view extension) {
  std::string path;
  path.reserve(talk_dir.size() + 1 + room.size() + extension.size());
  path.append(talk_dir).append("R").append(room).append(extension);
  return path;
}

// Walks room `room` of `talk_dir`, telling `printer`, in this order:
//   room(TalkRoom)              once the room header is read; a line file too
//                               short for it ends the walk before anything
//                               is told and before the user file is opened
//   users_begin(TalkRoom, TalkUserHeader)
//                               when the user file header is read; then
//     user(TalkUserRecord, i)   for each whole user record, i counting from 0
//     users_end(count)          after the last one
//   lines_begin()               always, after the users (or in their place)
//   line(TalkLineRecord)        for each whole line record
// printer.stopped() is asked before each user and each line; once it is
// true the walk ends.
template <class Printer>
void walk_talk_room(std::string_view room, std::string_view talk_dir, Printer& printer) {
  // Both readers once per call, off the stack: each holds a 64 KiB buffer.
  struct Files {
    Reader lines;
    Reader users;
  };
  auto files = std::make_unique_for_overwrite<Files>();

  open_reader(files->lines, room_file_path(talk_dir, room, ".IDX"));
  // The size is taken by seeking before the first read, so the count is
  // known without reading the records and the reader still starts at 0.
  const std::uint64_t size = file_size(files->lines.file);
  // Each record is decoded where it lies in its reader's buffer.
  const unsigned char* line_bytes = next_record(files->lines, line_record_size);
  if (line_bytes == nullptr)
    return;
  const TalkRoom talk_room{room, static_cast<std::int64_t>(size / line_record_size) - 1,
                           decode_room_header(LineRecordBytes(line_bytes, line_record_size))};
  printer.room(talk_room);

  open_reader(files->users, room_file_path(talk_dir, room, ".USR"));
  const unsigned char* user_bytes = next_record(files->users, user_record_size);
  if (user_bytes != nullptr) {
    printer.users_begin(talk_room,
                        decode_user_header(UserRecordBytes(user_bytes, user_record_size)));
    std::int64_t user_count = 0;
    while (!printer.stopped() &&
           (user_bytes = next_record(files->users, user_record_size)) != nullptr) {
      printer.user(decode_user_record(UserRecordBytes(user_bytes, user_record_size)), user_count);
      ++user_count;
    }
    printer.users_end(user_count);
  }

  printer.lines_begin();
  while (!printer.stopped() &&
         (line_bytes = next_record(files->lines, line_record_size)) != nullptr)
    printer.line(decode_line_record(LineRecordBytes(line_bytes, line_record_size)));
}

} // namespace zudezuv::talk
