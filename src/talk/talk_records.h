// The two files of a talk room, R<room>.IDX and R<room>.USR, and the
// decoders of their records.
//
// The line file is a run of 94-byte records: record 0 is the room header,
// each later record one line spoken in the room. The user file is a run of
// 31-byte records: record 0 is the user file header, each later record one
// user of the room. A trailing fragment shorter than a record is never
// decoded. Each decoder is a pure function of one whole record's bytes.
//
// Every counted field is taken as at most its slot's width, so a damaged
// count byte never reaches into the next field or past the record.
#pragma once

#include "common/record_layout.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace zudezuv::talk {

// Room header, record 0 of the line file. Only the title is used.
namespace room_header {
inline constexpr std::size_t size = 94;
inline constexpr layout::Text<13, 80> room_title;
} // namespace room_header

// Line record, records 1, 2, ... of the line file.
namespace line_record {
inline constexpr std::size_t size = 94;
inline constexpr layout::Text<0, 8> speaker_id;
inline constexpr layout::Time<9> line_time;
inline constexpr layout::Date<11> line_date;
inline constexpr layout::Text<13, 80> line_text;
} // namespace line_record

// User file header, record 0 of the user file. Only the label is used.
namespace user_header {
inline constexpr std::size_t size = 31;
inline constexpr layout::Text<0, 7> room_label;            // as the listing holds it
inline constexpr layout::Text<0, 30> room_label_in_record; // all that the header's slot holds
} // namespace user_header

// User record, records 1, 2, ... of the user file.
namespace user_record {
inline constexpr std::size_t size = 31;
inline constexpr layout::Text<0, 12> user_id;
inline constexpr layout::Text<13, 16> user_name;
inline constexpr layout::Byte<user_name.at> user_name_count; // user_name's count byte as stored
inline constexpr layout::Byte<30> user_flags;
} // namespace user_record

// The three marks of user_flags; bits 3 to 7 mean nothing.
inline constexpr std::uint8_t mark_s_mask = 0x01;
inline constexpr std::uint8_t mark_k_mask = 0x02;
inline constexpr std::uint8_t mark_l_mask = 0x04;

// The text fields of all four are read where they lie in the record (see
// CountedSlot): each is valid for as long as the record's bytes it was
// decoded from.
struct TalkRoomHeader {
  CountedSlot<room_header::room_title.slot> room_title;
};

struct TalkLineRecord {
  CountedSlot<line_record::speaker_id.slot> speaker_id;
  PackedTime line_time;
  PackedDate line_date;
  CountedSlot<line_record::line_text.slot> line_text;
};

struct TalkUserHeader {
  CountedSlot<user_header::room_label.slot> room_label;
  CountedSlot<user_header::room_label_in_record.slot> room_label_in_record;
};

// Whether each mark's bit is set.
struct UserMarks {
  bool s;
  bool k;
  bool l;
};

struct TalkUserRecord {
  CountedSlot<user_record::user_id.slot> user_id;
  CountedSlot<user_record::user_name.slot> user_name;
  std::uint8_t user_name_count; // the count byte as stored, which may exceed the slot
  std::uint8_t user_flags;
  UserMarks marks;
};

inline UserMarks decode_marks(std::uint8_t flags) {
  return {(flags & mark_s_mask) != 0, (flags & mark_k_mask) != 0, (flags & mark_l_mask) != 0};
}

inline TalkRoomHeader decode_room_header(std::span<const unsigned char, room_header::size> record) {
  return {read(record, room_header::room_title)};
}

inline TalkLineRecord decode_line_record(std::span<const unsigned char, line_record::size> record) {
  return {read(record, line_record::speaker_id), read(record, line_record::line_time),
          read(record, line_record::line_date), read(record, line_record::line_text)};
}

inline TalkUserHeader decode_user_header(std::span<const unsigned char, user_header::size> record) {
  return {read(record, user_header::room_label), read(record, user_header::room_label_in_record)};
}

inline TalkUserRecord decode_user_record(std::span<const unsigned char, user_record::size> record) {
  const std::uint8_t flags = read(record, user_record::user_flags);
  return {read(record, user_record::user_id), read(record, user_record::user_name),
          read(record, user_record::user_name_count), flags, decode_marks(flags)};
}

} // namespace zudezuv::talk
