#include "library/library_entry.h"

#include "common/bytes.h"

namespace zudezuv {

namespace {

// Copies a counted text straight into its field of the entry.
template <std::size_t Slot>
void decode_text(CountedText<Slot>& field, std::span<const unsigned char> record, std::size_t at) {
  field.stored = copy_counted_slot<Slot>(field.bytes, record, at);
}

} // namespace

LibraryEntry
decode_library_entry(std::span<const unsigned char, library_layout::record_size> record) {
  namespace at = library_layout;
  const unsigned char* r = record.data();
  LibraryEntry entry;
  entry.number = le16_signed(r + at::number_at);
  entry.type = static_cast<char>(r[at::type_at]);
  decode_text(entry.filename, record, at::filename_at);
  entry.date = decode_date(le16(r + at::date_at));
  decode_text(entry.author_id, record, at::author_id_at);
  decode_text(entry.author_name, record, at::author_name_at);
  entry.description_offset = le32(r + at::description_offset_at);
  entry.description_length = le32(r + at::description_length_at);
  decode_text(entry.desc, record, at::desc_at);
  entry.access = le16_signed(r + at::access_at);
  decode_text(entry.kind, record, at::kind_at);
  entry.size = le32(r + at::size_at);
  entry.stamp_time = decode_time(le16(r + at::stamp_time_at));
  entry.stamp_date = decode_date(le16(r + at::stamp_date_at));
  return entry;
}

bool read_library_entry(Reader& index, LibraryEntry& entry) {
  unsigned char record[library_layout::record_size];
  if (!read_record(index, record, sizeof record))
    return false;
  entry = decode_library_entry(record);
  return true;
}

} // namespace zudezuv
