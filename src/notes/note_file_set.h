// Reading one note file set: the display name from the alias list of the
// OTHERS directory, the title from NAME.MSG, and the base-note table, note
// index and note texts (NAME.BAS, .IDX, .CMP) of the BBS directory. A file
// that cannot be opened reads as empty, and is reported (common/input.h).
#pragma once

#include "common/input.h"
#include "common/read_window.h"
#include "dataset/data_set.h"
#include "notes/base_note_entry.h"
#include "notes/note_record.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zudezuv {

// The longest text a note can have (text_length keeps 16 bits), and so the
// size of a buffer that holds any note's text or any one line of it.
inline constexpr std::size_t note_text_capacity = 65536;

// NAME.IDX, read by record number through a window of records (see
// ReadWindow): the records of a thread, and the heads of the threads listed
// one after the other, usually lie close together.
using NoteIndex = ReadWindow<16 * 1024>;

// NAME.BAS, read from its start entry after entry, a few thousand bytes at
// a time: the table is small (6 bytes an entry), and a buffer as large as a
// Reader's would stand mostly unused.
struct BaseNoteTable {
  static constexpr std::size_t capacity = 680 * base_note_entry::size; // 4,080 bytes

  InputFile file;
  std::uint64_t next_offset = 0; // where the next read of the file begins
  std::size_t begin = 0;         // next unread byte of buffer
  std::size_t end = 0;           // end of the bytes read into buffer
  unsigned char buffer[capacity];
};

// NAME.CMP, read by byte range through a window that holds any text whole
// (see ReadWindow): the texts of a thread, and those of threads listed one
// after the other, usually lie side by side.
using NoteTextWindow = ReadWindow<2 * note_text_capacity>;

// The paths of a note file set's files: each directory (which ends with
// the directory separator) used whole, with the name and extension appended
// as they are.
struct NoteFilePaths {
  std::string alias_list;      // OTHERS/ALIAS.BBS
  std::string title_file;      // BBS/NAME.MSG
  std::string base_note_table; // BBS/NAME.BAS
  std::string note_index;      // BBS/NAME.IDX
  std::string note_text_file;  // BBS/NAME.CMP
};

NoteFilePaths note_file_paths(std::string_view name, std::string_view bbs_dir,
                              std::string_view others_dir);

// The places of a board's files in its DataSet::files, in the order above.
namespace note_file {
enum : std::size_t { alias_list, title_file, base_note_table, note_index, note_text_file, count };
} // namespace note_file

// The three files a walk keeps open throughout.
struct NoteFileSet {
  BaseNoteTable base_notes;  // NAME.BAS, read from its start, entry after entry
  NoteIndex note_index;      // NAME.IDX, read by record number
  NoteTextWindow note_texts; // NAME.CMP, read by byte range
};

// Opens NAME.BAS, NAME.IDX and, `with_texts` (for the walks that read
// texts), NAME.CMP of the board `set`; without, note_texts reads as empty
// and nothing is reported of it.
void open_note_file_set(NoteFileSet& files, const DataSet& set, bool with_texts);

// The first line of the first pair of lines of the alias list whose second
// line is `name` regardless of the case of a to z, as its buffer holds it
// (at most 255 bytes, a NUL and what follows it included: what a %s of it
// prints ends at the NUL); the upper-cased `name` when no pair matches. An
// empty line ends the lookup. `facts`, when
// given, receives what became of the alias list (see open_input).
std::string lookup_display_name(std::string_view name, const DataPath& alias_list,
                                FileFacts* facts = nullptr);

// The first line of the title file as its buffer holds it: at most 255
// bytes, a NUL and what follows it included (what a %s of it prints ends at
// the NUL); empty when the file is missing. `facts`, when given, receives
// what became of the title file.
std::string read_note_file_title(const DataPath& title_file, FileFacts* facts = nullptr);

// Reads more of the table, keeping the fragment of an entry left unread;
// false when fewer than 6 bytes are then left.
bool refill_base_note_table(BaseNoteTable& base_notes);

// The next entry of the base-note table; nothing once fewer than 6 bytes
// remain.
inline std::optional<BaseNoteEntry> read_base_note_entry(BaseNoteTable& base_notes) {
  constexpr std::size_t size = base_note_entry::size;
  if (base_notes.end - base_notes.begin < size && !refill_base_note_table(base_notes))
    return std::nullopt;
  const unsigned char* bytes = base_notes.buffer + base_notes.begin;
  base_notes.begin += size;
  return decode_base_note_entry(std::span<const unsigned char, size>(bytes, size));
}

// Reads and decodes record `record_number` of the note index, valid until
// the next call. Gives nothing when the record cannot be read whole: one at
// or past the end of the file, a short final record, or a missing index.
// Any record of the file can be read so, those past 32,767 too, which no
// record number of the host's reaches.
std::optional<NoteRecord> read_note_record_at(NoteIndex& note_index, std::uint64_t record_number);

// The same for a record number as the host stores it: a negative one
// reaches no record.
inline std::optional<NoteRecord> read_note_record(NoteIndex& note_index, int record_number) {
  if (record_number < 0)
    return std::nullopt;
  return read_note_record_at(note_index, static_cast<std::uint64_t>(record_number));
}

// The text of `note`: its text_length bytes from text_offset, or as many of
// them as the note text file holds. Valid until the next call.
inline std::span<const unsigned char> read_note_text(NoteTextWindow& window,
                                                     const NoteRecord& note) {
  return read_window(window, note.text_offset, note.text_length);
}

} // namespace zudezuv
