// One entry of a file library: the 179-byte record of FILER.IDX, decoded
// field by field into a plain value. The record has no header or trailer;
// FILER.IDX is just these records one after another.
#pragma once

#include "common/counted_field.h"
#include "common/input.h"
#include "common/packed_datetime.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace zudezuv {

// Byte offsets in the record. A counted text field is its count byte at
// *_at followed by a slot of *_slot bytes; each slot ends exactly where the
// next field begins, so the count is capped at the slot. Numbers are
// little-endian.
namespace library_layout {

inline constexpr std::size_t record_size = 179;

inline constexpr std::size_t number_at = 0; // signed 16-bit
inline constexpr std::size_t type_at = 2;   // one byte
inline constexpr std::size_t filename_at = 3;
inline constexpr std::size_t filename_slot = 40; // bytes 4-43; 44-45 are not used
inline constexpr std::size_t date_at = 46;       // packed date
inline constexpr std::size_t author_id_at = 48;
inline constexpr std::size_t author_id_slot = 8; // bytes 49-56
inline constexpr std::size_t author_name_at = 57;
inline constexpr std::size_t author_name_slot = 16;      // bytes 58-73
inline constexpr std::size_t description_offset_at = 74; // unsigned 32-bit
inline constexpr std::size_t description_length_at = 78; // unsigned 32-bit
inline constexpr std::size_t desc_at = 82;
inline constexpr std::size_t desc_slot = 68;  // bytes 83-150
inline constexpr std::size_t access_at = 151; // signed 16-bit
inline constexpr std::size_t kind_at = 153;
inline constexpr std::size_t kind_slot = 12;      // bytes 154-165; 166-170 are not used
inline constexpr std::size_t size_at = 171;       // unsigned 32-bit
inline constexpr std::size_t stamp_time_at = 175; // packed time
inline constexpr std::size_t stamp_date_at = 177; // packed date

} // namespace library_layout

// The text fields are read where they lie in the record (see CountedSlot):
// an entry is valid for as long as the record's bytes it was decoded from.
struct LibraryEntry {
  std::int16_t number; // 0: a record that the listings pass over
  char type;
  CountedSlot<library_layout::filename_slot> filename;
  PackedDate date;
  CountedSlot<library_layout::author_id_slot> author_id;
  CountedSlot<library_layout::author_name_slot> author_name;
  std::uint32_t description_offset; // where the description starts in FILER.CMP
  std::uint32_t description_length; // its length in bytes
  CountedSlot<library_layout::desc_slot> desc;
  std::int16_t access;
  CountedSlot<library_layout::kind_slot> kind;
  std::uint32_t size;
  PackedDate stamp_date;
  PackedTime stamp_time;
};

// Decodes one record. Every byte pattern decodes; nothing is validated.
LibraryEntry
decode_library_entry(std::span<const unsigned char, library_layout::record_size> record);

// Reads the next whole record of FILER.IDX and decodes it into `entry`,
// valid until the reader is used again. Returns false at the end of the
// file, when fewer than 179 bytes are left (a trailing fragment is never
// decoded), or when the file is missing.
bool read_library_entry(Reader& index, LibraryEntry& entry);

} // namespace zudezuv
