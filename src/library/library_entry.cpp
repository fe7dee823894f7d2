/*
 * Turns the raw records of FILER.IDX into LibraryEntry values. read_library_entry takes the next
 * record from the reader and passes its bytes to decode_library_entry, which picks each field from
 * its fixed offset and rejects nothing.
 */
#include "library/library_entry.h"

#include "common/bytes.h"

namespace zudezuv {

LibraryEntry
decode_library_entry(std::span<const unsigned char, library_layout::record_size> record) {
  namespace at = library_layout;
  const unsigned char* r = record.data();
  LibraryEntry entry;
  // Signed, so the bytes FE FF give -2 and not 65534.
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

bool read_library_entry(Reader& index, LibraryEntry& entry) {
  // Decoded where it lies in the reader's buffer.
  const unsigned char* record = next_record(index, library_layout::record_size);
  // Returns before the assignment, so the caller's entry keeps its earlier value.
  if (record == nullptr)
    return false;
  // The pointer carries no length, so the span restates the size asked of next_record.
  entry = decode_library_entry(std::span<const unsigned char, library_layout::record_size>(
      record, library_layout::record_size));
  return true;
}

} // namespace zudezuv
