// One entry of a file library: the 179-byte record of FILER.IDX, decoded
// field by field into a plain value. The record has no header or trailer;
// FILER.IDX is just these records one after another.
#pragma once

#include "common/bytes.h"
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
// Inline, as it runs for every entry of a library.
inline LibraryEntry
decode_library_entry(std::span<const unsigned char, library_layout::record_size> record) {
  namespace at = library_layout;
  const unsigned char* r = record.data();
  LibraryEntry entry;
  entry.number = le16_signed(r + at::number_at);
  entry.type = static_cast<char>(r[at::type_at]);
  entry.filename = counted_slot<at::filename_at, at::filename_slot>(record);
  entry.date = decode_date(le16(r + at::date_at));
  entry.author_id = counted_slot<at::author_id_at, at::author_id_slot>(record);
  entry.author_name = counted_slot<at::author_name_at, at::author_name_slot>(record);
  entry.description_offset = le32(r + at::description_offset_at);
  entry.description_length = le32(r + at::description_length_at);
  entry.desc = counted_slot<at::desc_at, at::desc_slot>(record);
  entry.access = le16_signed(r + at::access_at);
  entry.kind = counted_slot<at::kind_at, at::kind_slot>(record);
  entry.size = le32(r + at::size_at);
  entry.stamp_time = decode_time(le16(r + at::stamp_time_at));
  entry.stamp_date = decode_date(le16(r + at::stamp_date_at));
  return entry;
}

// Reads the next whole record of FILER.IDX and decodes it into `entry`,
// valid until the reader is used again. Returns false at the end of the
// file, when fewer than 179 bytes are left (a trailing fragment is never
// decoded), or when the file is missing.
inline bool read_library_entry(Reader& index, LibraryEntry& entry) {
  // Decoded where it lies in the reader's buffer.
  const unsigned char* record = next_record(index, library_layout::record_size);
  if (record == nullptr)
    return false;
  entry = decode_library_entry(std::span<const unsigned char, library_layout::record_size>(
      record, library_layout::record_size));
  return true;
}

} // namespace zudezuv
