/*
 * Decodes one raw note index record field by field and sorts notes into base, response or other;
 * no field value is rejected here.
 */
#include "notes/note_record.h"

namespace zudezuv {

NoteRecord decode_note_record(std::span<const unsigned char, note_record::size> bytes) {
  namespace at = note_record;
  // The plain number members start out indeterminate, so a member added to NoteRecord needs its
  // own line below.
  NoteRecord note;
  note.title = read(bytes, at::title);
  note.note_time = read(bytes, at::note_time);
  note.note_date = read(bytes, at::note_date);
  note.author_id = read(bytes, at::author_id);
  note.author_name = read(bytes, at::author_name);
  note.text_offset = read(bytes, at::text_offset);
  note.text_length_stored = read(bytes, at::text_length);
  // The cast keeps the low 16 bits: a stored 65,541 gives 5, while text_length_stored still holds
  // 65,541.
  note.text_length = static_cast<std::uint16_t>(note.text_length_stored);
  note.note_kind = read(bytes, at::note_kind);
  note.response_count = read(bytes, at::response_count);
  note.next_record = read(bytes, at::next_record);
  note.note_number = read(bytes, at::note_number);
  note.deleted = read(bytes, at::deleted);
  note.closed = read(bytes, at::closed);
  note.author_write_only = read(bytes, at::author_write_only);
  note.deleted_byte = read(bytes, at::deleted_byte);
  note.closed_byte = read(bytes, at::closed_byte);
  note.author_write_only_byte = read(bytes, at::author_write_only_byte);
  return note;
}

NoteKind kind_of(const NoteRecord& note) {
  if (note.note_kind.text() == "Bas")
    return NoteKind::base;
  if (note.note_kind.text() == "Res")
    return NoteKind::response;
  // An empty or unknown kind ends here and is not an error.
  return NoteKind::other;
}

} // namespace zudezuv
