// One entry of a file library: the 179-byte record of FILER.IDX, decoded
// field by field into a plain value. The record has no header or trailer;
// FILER.IDX is just these records one after another.
#pragma once

#include "common/input.h"
#include "common/record_layout.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace zudezuv {

namespace library_entry {
inline constexpr std::size_t size = 179;
inline constexpr layout::Signed16<0> number;
inline constexpr layout::Byte<2> type;
inline constexpr layout::Text<3, 40> filename; // bytes 44-45 are not used
inline constexpr layout::Date<46> date;
inline constexpr layout::Text<48, 8> author_id;
inline constexpr layout::Text<57, 16> author_name;
inline constexpr layout::Unsigned32<74> description_offset;
inline constexpr layout::Unsigned32<78> description_length;
inline constexpr layout::Text<82, 68> desc;
inline constexpr layout::Signed16<151> access;
inline constexpr layout::Text<153, 12> kind; // bytes 166-170 are not used
inline constexpr layout::Unsigned32<171> file_size;
inline constexpr layout::Time<175> stamp_time;
inline constexpr layout::Date<177> stamp_date;
} // namespace library_entry

// The text fields are read where they lie in the record (see CountedSlot):
// an entry is valid for as long as the record's bytes it was decoded from.
struct LibraryEntry {
  std::int16_t number; // 0: a record that the listings pass over
  char type;
  CountedSlot<library_entry::filename.slot> filename;
  PackedDate date;
  CountedSlot<library_entry::author_id.slot> author_id;
  CountedSlot<library_entry::author_name.slot> author_name;
  std::uint32_t description_offset; // where the description starts in FILER.CMP
  std::uint32_t description_length; // its length in bytes
  CountedSlot<library_entry::desc.slot> desc;
  std::int16_t access;
  CountedSlot<library_entry::kind.slot> kind;
  std::uint32_t file_size; // the size of the library's file, in bytes
  PackedDate stamp_date;
  PackedTime stamp_time;
};

// Decodes one record. Every byte pattern decodes; nothing is validated.
// Inline, as it runs for every entry of a library.
inline LibraryEntry
decode_library_entry(std::span<const unsigned char, library_entry::size> record) {
  namespace at = library_entry;
  LibraryEntry entry;
  entry.number = read(record, at::number);
  entry.type = static_cast<char>(read(record, at::type));
  entry.filename = read(record, at::filename);
  entry.date = read(record, at::date);
  entry.author_id = read(record, at::author_id);
  entry.author_name = read(record, at::author_name);
  entry.description_offset = read(record, at::description_offset);
  entry.description_length = read(record, at::description_length);
  entry.desc = read(record, at::desc);
  entry.access = read(record, at::access);
  entry.kind = read(record, at::kind);
  entry.file_size = read(record, at::file_size);
  entry.stamp_time = read(record, at::stamp_time);
  entry.stamp_date = read(record, at::stamp_date);
  return entry;
}

// Reads the next whole record of FILER.IDX and decodes it into `entry`,
// valid until the reader is used again. Returns false at the end of the
// file, when fewer than 179 bytes are left (a trailing fragment is never
// decoded), or when the file is missing.
inline bool read_library_entry(Reader& index, LibraryEntry& entry) {
  // Decoded where it lies in the reader's buffer.
  const unsigned char* record = next_record(index, library_entry::size);
  if (record == nullptr)
    return false;
  entry = decode_library_entry(
      std::span<const unsigned char, library_entry::size>(record, library_entry::size));
  return true;
}

} // namespace zudezuv
