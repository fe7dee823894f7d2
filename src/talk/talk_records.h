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

#include "common/bytes.h"
#include "common/counted_field.h"
#include "common/packed_datetime.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace zudezuv::talk {

inline constexpr std::size_t line_record_size = 94;
inline constexpr std::size_t user_record_size = 31;

using LineRecordBytes = std::span<const unsigned char, line_record_size>;
using UserRecordBytes = std::span<const unsigned char, user_record_size>;

// Room header, record 0 of the line file. Only the title is used.
inline constexpr std::size_t room_title_offset = 13; // count byte; the title follows
inline constexpr std::size_t room_title_slot = 80;

// Line record, records 1, 2, ... of the line file.
inline constexpr std::size_t speaker_id_offset = 0;
inline constexpr std::size_t speaker_id_slot = 8;
inline constexpr std::size_t line_time_offset = 9;  // PackedTime word
inline constexpr std::size_t line_date_offset = 11; // PackedDate word
inline constexpr std::size_t line_text_offset = 13;
inline constexpr std::size_t line_text_slot = 80;

// User file header, record 0 of the user file. Only the label is used.
inline constexpr std::size_t room_label_offset = 0;
inline constexpr std::size_t room_label_slot = 7;

// User record, records 1, 2, ... of the user file.
inline constexpr std::size_t user_id_offset = 0;
inline constexpr std::size_t user_id_slot = 12;
inline constexpr std::size_t user_name_offset = 13;
inline constexpr std::size_t user_name_slot = 16;
inline constexpr std::size_t user_flags_offset = 30;

// The three marks of user_flags; bits 3 to 7 mean nothing.
inline constexpr std::uint8_t mark_s_mask = 0x01;
inline constexpr std::uint8_t mark_k_mask = 0x02;
inline constexpr std::uint8_t mark_l_mask = 0x04;

struct TalkRoomHeader {
  CountedText<room_title_slot> room_title;
};

// Its text fields are read where they lie in the record (see CountedSlot):
// a line is valid for as long as the record's bytes it was decoded from.
struct TalkLineRecord {
  CountedSlot<speaker_id_slot> speaker_id;
  PackedTime line_time;
  PackedDate line_date;
  CountedSlot<line_text_slot> line_text;
};

struct TalkUserHeader {
  CountedText<room_label_slot> room_label;
};

// Each mark as shown: its letter when its bit is set, a space when not.
struct UserMarks {
  char s;
  char k;
  char l;
};

struct TalkUserRecord {
  CountedText<user_id_slot> user_id;
  CountedText<user_name_slot> user_name;
  std::uint8_t user_name_count; // the count byte as stored, which may exceed the slot
  std::uint8_t user_flags;
  UserMarks marks;
};

inline UserMarks decode_marks(std::uint8_t flags) {
  return {(flags & mark_s_mask) ? 'S' : ' ', (flags & mark_k_mask) ? 'K' : ' ',
          (flags & mark_l_mask) ? 'L' : ' '};
}

inline TalkRoomHeader decode_room_header(LineRecordBytes record) {
  return {decode_counted<room_title_slot>(record, room_title_offset)};
}

inline TalkLineRecord decode_line_record(LineRecordBytes record) {
  return {counted_slot<speaker_id_offset, speaker_id_slot>(record),
          decode_time(le16(record.data() + line_time_offset)),
          decode_date(le16(record.data() + line_date_offset)),
          counted_slot<line_text_offset, line_text_slot>(record)};
}

inline TalkUserHeader decode_user_header(UserRecordBytes record) {
  return {decode_counted<room_label_slot>(record, room_label_offset)};
}

inline TalkUserRecord decode_user_record(UserRecordBytes record) {
  std::uint8_t flags = record[user_flags_offset];
  return {decode_counted<user_id_slot>(record, user_id_offset),
          decode_counted<user_name_slot>(record, user_name_offset), record[user_name_offset], flags,
          decode_marks(flags)};
}

} // namespace zudezuv::talk
