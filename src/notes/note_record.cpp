#include "notes/note_record.h"

#include "common/bytes.h"

namespace zudezuv {

NoteRecord decode_note_record(std::span<const unsigned char, note_record::size> bytes) {
  namespace at = note_record;
  const unsigned char* p = bytes.data();
  NoteRecord note;
  note.title = counted_slot<at::title, at::title_slot>(bytes);
  note.note_time = decode_time(le16(p + at::note_time));
  note.note_date = decode_date(le16(p + at::note_date));
  note.author_id = counted_slot<at::author_id, at::author_id_slot>(bytes);
  note.author_name = counted_slot<at::author_name, at::author_name_slot>(bytes);
  note.text_offset = le32(p + at::text_offset);
  note.text_length = static_cast<std::uint16_t>(le32(p + at::text_length));
  note.note_kind = counted_slot<at::note_kind, at::note_kind_slot>(bytes);
  note.response_count = le16_signed(p + at::response_count);
  note.next_record = le16_signed(p + at::next_record);
  note.note_number = le16_signed(p + at::note_number);
  note.deleted = (p[at::deleted] & 1) != 0;
  note.closed = (p[at::closed] & 1) != 0;
  note.author_write_only = (p[at::author_write_only] & 1) != 0;
  return note;
}

NoteKind kind_of(const NoteRecord& note) {
  if (note.note_kind.text() == "Bas")
    return NoteKind::base;
  if (note.note_kind.text() == "Res")
    return NoteKind::response;
  return NoteKind::other;
}

} // namespace zudezuv
