#include "notes/note_record.h"

#include "common/bytes.h"

namespace zudezuv {

NoteRecord decode_note_record(std::span<const unsigned char, note_record::size> bytes) {
  NoteRecord note;
  decode_note_record(bytes, note);
  return note;
}

void decode_note_record(std::span<const unsigned char, note_record::size> bytes, NoteRecord& note) {
  namespace at = note_record;
  const unsigned char* p = bytes.data();
  decode_counted_into(note.title, bytes, at::title);
  note.note_time = decode_time(le16(p + at::note_time));
  note.note_date = decode_date(le16(p + at::note_date));
  decode_counted_into(note.author_id, bytes, at::author_id);
  decode_counted_into(note.author_name, bytes, at::author_name);
  note.text_offset = le32(p + at::text_offset);
  note.text_length = static_cast<std::uint16_t>(le32(p + at::text_length));
  decode_counted_into(note.note_kind, bytes, at::note_kind);
  note.response_count = le16_signed(p + at::response_count);
  note.next_record = le16_signed(p + at::next_record);
  note.note_number = le16_signed(p + at::note_number);
  note.deleted = (p[at::deleted] & 1) != 0;
  note.closed = (p[at::closed] & 1) != 0;
  note.author_write_only = (p[at::author_write_only] & 1) != 0;
}

NoteKind kind_of(const NoteRecord& note) {
  if (note.note_kind.text() == "Bas")
    return NoteKind::base;
  if (note.note_kind.text() == "Res")
    return NoteKind::response;
  return NoteKind::other;
}

} // namespace zudezuv
