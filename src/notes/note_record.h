// The 105-byte record of the note index (.IDX): one per note, base notes and
// responses alike. A thread is a base note whose next_record leads to its
// first response, each response's next_record to the next one, and 0 (or a
// negative number) after the last.
#pragma once

#include "common/record_layout.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace zudezuv {

namespace note_record {
inline constexpr std::size_t size = 105;
inline constexpr layout::Text<0, 40> title;
inline constexpr layout::Time<41> note_time;
inline constexpr layout::Date<43> note_date;
inline constexpr layout::Text<45, 8> author_id;
inline constexpr layout::Text<54, 16> author_name;
inline constexpr layout::Unsigned32<71> text_offset; // into the .CMP file
inline constexpr layout::Unsigned32<75> text_length; // low 16 bits used
inline constexpr layout::Text<79, 3> note_kind;
inline constexpr layout::Signed16<83> response_count;
inline constexpr layout::Signed16<87> next_record;
inline constexpr layout::Signed16<95> note_number;
inline constexpr layout::Flag<97> deleted;
inline constexpr layout::Flag<98> closed;
inline constexpr layout::Flag<99> author_write_only;
// The three flag bytes whole, for the export; only bit 0 of each means anything.
inline constexpr layout::Byte<deleted.at> deleted_byte;
inline constexpr layout::Byte<closed.at> closed_byte;
inline constexpr layout::Byte<author_write_only.at> author_write_only_byte;
} // namespace note_record

// The text fields are read where they lie in the record (see CountedSlot):
// a note is valid for as long as the record's bytes it was decoded from.
struct NoteRecord {
  CountedSlot<note_record::title.slot> title; // a base note's title, a response's subject
  PackedTime note_time;
  PackedDate note_date;
  CountedSlot<note_record::author_id.slot> author_id;
  CountedSlot<note_record::author_name.slot> author_name;
  std::uint32_t text_offset;
  std::uint16_t text_length;        // the stored length's low 16 bits: 0 to 65,535 bytes
  std::uint32_t text_length_stored; // the length as stored, all 32 bits
  CountedSlot<note_record::note_kind.slot> note_kind; // "Bas", "Res", or anything else
  std::int16_t response_count;
  std::int16_t next_record; // 0 or negative: the last note of its thread
  std::int16_t note_number; // from 0 for a base note; within the thread for a response
  bool deleted;
  bool closed;
  bool author_write_only;
  std::uint8_t deleted_byte;
  std::uint8_t closed_byte;
  std::uint8_t author_write_only_byte;
};

NoteRecord decode_note_record(std::span<const unsigned char, note_record::size> bytes);

// What note_kind says, compared exactly and case-sensitively: "bas" is
// neither a base note nor a response.
enum class NoteKind { base, response, other };

NoteKind kind_of(const NoteRecord& note);

} // namespace zudezuv
