#include "library/library_entry.h"

#include "common/bytes.h"

namespace zudezuv {

namespace {

// Decodes `record` field by field into `entry`, in place: a decoded entry
// copied into place afterwards would be read back in wide pieces just after
// being written in narrow ones, which stalls on every entry.
void decode_into(std::span<const unsigned char, library_layout::record_size> record,
                 LibraryEntry& entry) {
  namespace at = library_layout;
  const unsigned char* r = record.data();
  entry.number = le16_signed(r + at::number_at);
  entry.type = static_cast<char>(r[at::type_at]);
  decode_counted_into(entry.filename, record, at::filename_at);
  entry.date = decode_date(le16(r + at::date_at));
  decode_counted_into(entry.author_id, record, at::author_id_at);
  decode_counted_into(entry.author_name, record, at::author_name_at);
  entry.description_offset = le32(r + at::description_offset_at);
  entry.description_length = le32(r + at::description_length_at);
  decode_counted_into(entry.desc, record, at::desc_at);
  entry.access = le16_signed(r + at::access_at);
  decode_counted_into(entry.kind, record, at::kind_at);
  entry.size = le32(r + at::size_at);
  entry.stamp_time = decode_time(le16(r + at::stamp_time_at));
  entry.stamp_date = decode_date(le16(r + at::stamp_date_at));
}

} // namespace

LibraryEntry
decode_library_entry(std::span<const unsigned char, library_layout::record_size> record) {
  LibraryEntry entry;
  decode_into(record, entry);
  return entry;
}

bool read_library_entry(Reader& index, LibraryEntry& entry) {
  // Decoded where it lies in the reader's buffer.
  const unsigned char* record = next_record(index, library_layout::record_size);
  if (record == nullptr)
    return false;
  decode_into(std::span<const unsigned char, library_layout::record_size>(
                  record, library_layout::record_size),
              entry);
  return true;
}

} // namespace zudezuv
