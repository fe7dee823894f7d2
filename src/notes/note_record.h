// The 105-byte record of the note index (.IDX): one per note, base notes and
// responses alike. A thread is a base note whose next_record leads to its
// first response, each response's next_record to the next one, and 0 (or a
// negative number) after the last.
#pragma once

#include "common/counted_field.h"
#include "common/packed_datetime.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace zudezuv {

namespace note_record {
inline constexpr std::size_t size = 105;

// Counted texts: the count byte's offset and the slot after it.
inline constexpr std::size_t title = 0;
inline constexpr std::size_t title_slot = 40;
inline constexpr std::size_t author_id = 45;
inline constexpr std::size_t author_id_slot = 8;
inline constexpr std::size_t author_name = 54;
inline constexpr std::size_t author_name_slot = 16;
inline constexpr std::size_t note_kind = 79;
inline constexpr std::size_t note_kind_slot = 3;

inline constexpr std::size_t note_time = 41;      // PackedTime
inline constexpr std::size_t note_date = 43;      // PackedDate
inline constexpr std::size_t text_offset = 71;    // unsigned 32-bit, into the .CMP file
inline constexpr std::size_t text_length = 75;    // unsigned 32-bit, low 16 bits used
inline constexpr std::size_t response_count = 83; // signed 16-bit
inline constexpr std::size_t next_record = 87;    // signed 16-bit
inline constexpr std::size_t note_number = 95;    // signed 16-bit
// Flag bytes, tested on bit 0 alone.
inline constexpr std::size_t deleted = 97;
inline constexpr std::size_t closed = 98;
inline constexpr std::size_t author_write_only = 99;
} // namespace note_record

// The text fields are read where they lie in the record (see CountedSlot):
// a note is valid for as long as the record's bytes it was decoded from.
struct NoteRecord {
  CountedSlot<note_record::title_slot> title; // a base note's title, a response's subject
  PackedTime note_time;
  PackedDate note_date;
  CountedSlot<note_record::author_id_slot> author_id;
  CountedSlot<note_record::author_name_slot> author_name;
  std::uint32_t text_offset;
  std::uint16_t text_length; // the stored length's low 16 bits: 0 to 65,535 bytes
  CountedSlot<note_record::note_kind_slot> note_kind; // "Bas", "Res", or anything else
  std::int16_t response_count;
  std::int16_t next_record; // 0 or negative: the last note of its thread
  std::int16_t note_number; // from 0 for a base note; within the thread for a response
  bool deleted;
  bool closed;
  bool author_write_only;
};

NoteRecord decode_note_record(std::span<const unsigned char, note_record::size> bytes);

// What note_kind says, compared exactly and case-sensitively: "bas" is
// neither a base note nor a response.
enum class NoteKind { base, response, other };

NoteKind kind_of(const NoteRecord& note);

} // namespace zudezuv
