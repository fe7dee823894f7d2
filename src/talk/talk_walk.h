// The walk over one talk room's two files, the one reader of a room: the
// text listing of /TA and /TI and the JSON export are printers that it
// hands what it reads, in the same order, with the same guards.
#pragma once

#include "common/input.h"
#include "common/partial_record.h"
#include "common/printer_hooks.h"
#include "common/read_error_hook.h"
#include "dataset/data_set.h"
#include "talk/talk_records.h"

#include <concepts>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace zudezuv::talk {

// What a talk room listing shows of each line: its date, time and speaker
// before the text (/TA), or the text alone (/TI).
enum class TalkForm { full, text_only };

// The paths of a room's files: talk_dir + "R" + room + extension, each
// part used whole.
struct TalkRoomPaths {
  std::string line_file; // R<room>.IDX
  std::string user_file; // R<room>.USR
};

TalkRoomPaths talk_room_paths(std::string_view room, std::string_view talk_dir);

// The places of a room's files in its DataSet::files, in the order above.
namespace room_file {
enum : std::size_t { line_file, user_file, count };
} // namespace room_file

// The room whose line file is named `name`, in any case: "07" for R07.IDX
// or r07.idx; empty when `name` is no room's line file. A room is a number,
// so the indexes of note files that begin with an R (RULES.IDX) name none.
std::string_view room_of_line_file(std::string_view name);

// What is known of the room once both headers have been looked for. A
// header is null when its file is too short to hold it (or missing); the
// user file is not opened, nor its header looked for, when the line file
// has no header.
struct TalkDataSet {
  std::string_view room;     // the room number as typed
  std::string_view talk_dir; // as typed
  const TalkRoomHeader* room_header;
  std::int64_t line_count; // whole line records after the header, from the file's size
  const TalkUserHeader* user_header;
  // The line file, then the user file (when it was opened).
  std::span<const DataFile> files;
};

// Where a user record stands.
struct TalkUserPlace {
  std::int64_t index;         // from 0: the users before it in the list
  std::int64_t record_number; // in the user file, whose record 0 is its header
};

// The optional hooks of a talk printer. A printer names the ones it takes,
//   static constexpr TalkHooks hooks{.partial_records = true};
// and TalkPrinter accepts it only when it has exactly those.
struct TalkHooks {
  // partial_record(std::string_view file, const PartialRecord&): see
  // common/partial_record.h.
  bool partial_records = false;
  // read_error(const DataFile&): see common/read_error_hook.h.
  bool read_errors = false;
};

// What walk_talk_room tells a printer (see there), and the hooks it says it
// takes.
template <class Printer>
concept TellsTalkRoom = requires(Printer& printer, const Printer& asked, const TalkDataSet& room,
                                 const TalkUserRecord& user, const TalkUserPlace& place,
                                 const TalkLineRecord& line) {
  { asked.stopped() } -> std::same_as<bool>;
  printer.data_set(room);
  printer.user(user, place);
  printer.users_end(std::int64_t());
  printer.lines_begin();
  printer.line(line, std::int64_t());
};

template <class Printer>
concept TalkPrinter =
    std::same_as<const TalkHooks, decltype(Printer::hooks)> && TellsTalkRoom<Printer> &&
    HookNamedExactly<Printer::hooks.partial_records, HasPartialRecordHook<Printer>> &&
    HookNamedExactly<Printer::hooks.read_errors, HasReadErrorHook<Printer>>;

// Walks room `room` of `talk_dir`, telling `printer`, in this order:
//   data_set(TalkDataSet)     always, first; a room without its header
//                             ends the walk there
//   user(TalkUserRecord, TalkUserPlace)
//                             for each whole user record,
//   users_end(count)          and after the last one, with the number of
//                             users, when the user file has its header
//   lines_begin()             after the users (or in their place)
//   line(TalkLineRecord, record_number)
//                             for each whole line record, record_number
//                             counting from 1 (record 0 is the room header)
//   partial_record(file, PartialRecord)
//                             for a printer that takes it, last (after the
//                             data set when the room has no header): the
//                             bytes after the last whole record of the line
//                             file ("line_file"), then of the user file
//                             ("user_file"), each when there are any
//   read_error(DataFile)
//                             for a printer that takes it, after those:
//                             each file of the data set whose read failed
// printer.stopped() is asked before each user and each line; once it is
// true the walk ends. Returns what became of each file.
template <TalkPrinter Printer>
DataSetRun walk_talk_room(const DataSet& set, Printer& printer) {
  // Both readers once per call, off the stack: each holds a 64 KiB buffer.
  struct Files {
    Reader lines;
    Reader users;
  };
  auto files = std::make_unique_for_overwrite<Files>();
  const std::string_view room = set.name;
  const std::string_view talk_dir = set.dir;
  const DataPath& line_file = set.files[room_file::line_file];
  const DataPath& user_file = set.files[room_file::user_file];
  DataSetRun run;
  run.file_count = room_file::count;

  open_reader(files->lines, line_file);
  // The size is taken by seeking before the first read, so the count is
  // known without reading the records and the reader still starts at 0.
  const std::uint64_t size = file_size(files->lines.file);
  const std::int64_t line_count = static_cast<std::int64_t>(size / line_record::size) - 1;
  // Each record is decoded where it lies in its reader's buffer; the two
  // headers stay valid through data_set, as each lies in its own reader's.
  const unsigned char* line_bytes = next_record(files->lines, room_header::size);
  DataFile data_files[] = {
      {"line_file", line_file.path, &files->lines.file.facts},
      {"user_file", user_file.path, nullptr},
  };
  if (line_bytes == nullptr) {
    printer.data_set(TalkDataSet{room, talk_dir, nullptr, line_count, nullptr, data_files});
    tell_partial_record<line_record::size>(printer, "line_file", files->lines.file);
    tell_read_errors(printer, data_files);
    take_file_run(run, room_file::line_file, files->lines.file, line_record::size);
    return run;
  }
  const TalkRoomHeader room_head = decode_room_header(
      std::span<const unsigned char, room_header::size>(line_bytes, room_header::size));

  open_reader(files->users, user_file);
  data_files[1].facts = &files->users.file.facts;
  const unsigned char* user_bytes = next_record(files->users, user_header::size);
  if (user_bytes == nullptr) {
    printer.data_set(TalkDataSet{room, talk_dir, &room_head, line_count, nullptr, data_files});
  } else {
    const TalkUserHeader user_head = decode_user_header(
        std::span<const unsigned char, user_header::size>(user_bytes, user_header::size));
    printer.data_set(TalkDataSet{room, talk_dir, &room_head, line_count, &user_head, data_files});
    TalkUserPlace place{0, 1};
    while (!printer.stopped() &&
           (user_bytes = next_record(files->users, user_record::size)) != nullptr) {
      printer.user(decode_user_record(std::span<const unsigned char, user_record::size>(
                       user_bytes, user_record::size)),
                   place);
      ++place.index;
      ++place.record_number;
    }
    printer.users_end(place.index);
  }

  printer.lines_begin();
  for (std::int64_t record_number = 1;
       !printer.stopped() && (line_bytes = next_record(files->lines, line_record::size)) != nullptr;
       ++record_number)
    printer.line(decode_line_record(std::span<const unsigned char, line_record::size>(
                     line_bytes, line_record::size)),
                 record_number);
  tell_partial_record<line_record::size>(printer, "line_file", files->lines.file);
  tell_partial_record<user_record::size>(printer, "user_file", files->users.file);
  tell_read_errors(printer, data_files);
  take_file_run(run, room_file::line_file, files->lines.file, line_record::size);
  take_file_run(run, room_file::user_file, files->users.file, user_record::size);
  return run;
}

} // namespace zudezuv::talk
