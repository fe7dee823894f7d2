#include "notes/note_file_set.h"

#include "common/text_line.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace zudezuv {
namespace {

// The alias list's and title file's lines are kept to 255 bytes.
constexpr std::size_t line_capacity = 256;

std::string join_path(std::string_view dir, std::string_view name, std::string_view suffix) {
  std::string path;
  path.reserve(dir.size() + name.size() + suffix.size());
  path.append(dir).append(name).append(suffix);
  return path;
}

// The text as a %s conversion reads it: up to its first NUL.
std::string_view up_to_nul(std::string_view text) {
  return text.substr(0, text.find('\0'));
}

std::string upper_cased(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 0x20);
  }
  return upper;
}

} // namespace

void open_note_file_set(NoteFileSet& files, std::string_view bbs_dir, std::string_view name) {
  files.base_notes.file = open_input(join_path(bbs_dir, name, ".BAS"));
  files.base_notes.next_offset = 0;
  files.base_notes.begin = 0;
  files.base_notes.end = 0;
  files.note_index.file = open_input(join_path(bbs_dir, name, ".IDX"));
  files.note_index.window_offset = 0;
  files.note_index.window_length = 0;
  files.note_index.last_end = 0;
  files.note_texts = open_input(join_path(bbs_dir, name, ".CMP"));
}

std::string lookup_display_name(std::string_view name, std::string_view others_dir) {
  // The name is taken whole, however long: a name longer than an alias line
  // simply matches no pair.
  const std::string wanted = upper_cased(up_to_nul(name));
  auto reader = std::make_unique_for_overwrite<Reader>();
  open_reader(*reader, join_path(others_dir, "ALIAS.BBS", ""));
  char display[line_capacity];
  char file_name[line_capacity];
  // A line that stores no bytes, empty or the end of the file, ends the
  // lookup; so does a display name left without its second line.
  while (read_text_line(display, line_capacity, *reader) != 0 &&
         read_text_line(file_name, line_capacity, *reader) != 0) {
    upper_copy(file_name, file_name);
    if (std::strcmp(file_name, wanted.c_str()) == 0)
      return std::string(display);
  }
  return wanted;
}

std::string read_note_file_title(std::string_view bbs_dir, std::string_view name) {
  auto reader = std::make_unique_for_overwrite<Reader>();
  open_reader(*reader, join_path(bbs_dir, name, ".MSG"));
  char title[line_capacity];
  read_text_line(title, line_capacity, *reader);
  return std::string(title);
}

bool refill_base_note_table(BaseNoteTable& table) {
  // Keep the fragment left, so that an entry split across two reads of the
  // file still arrives whole.
  const std::size_t left = table.end - table.begin;
  std::memmove(table.buffer, table.buffer + table.begin, left);
  const std::size_t got =
      read_at(table.file, table.next_offset, table.buffer + left, BaseNoteTable::capacity - left);
  table.next_offset += got;
  table.begin = 0;
  table.end = left + got;
  return table.end >= base_note_entry::size;
}

std::optional<NoteRecord> read_note_record(NoteIndex& note_index, int record_number) {
  if (record_number < 0)
    return std::nullopt;
  constexpr std::size_t size = note_record::size;
  const std::uint64_t offset = static_cast<std::uint64_t>(record_number) * size;
  const std::uint64_t previous_end = note_index.last_end;
  note_index.last_end = offset + size;
  if (offset < note_index.window_offset ||
      offset + size > note_index.window_offset + note_index.window_length) {
    const bool follows = offset >= previous_end && offset - previous_end < NoteIndex::capacity;
    const std::size_t wanted = follows ? NoteIndex::capacity : size;
    note_index.window_offset = offset;
    note_index.window_length = read_at(note_index.file, offset, note_index.buffer, wanted);
    if (note_index.window_length < size)
      return std::nullopt;
  }
  return decode_note_record(std::span<const unsigned char, size>(
      note_index.buffer + (offset - note_index.window_offset), size));
}

std::size_t read_note_text(const InputFile& note_texts, const NoteRecord& note,
                           unsigned char* dest) {
  return read_at(note_texts, note.text_offset, dest, note.text_length);
}

std::span<const unsigned char> read_note_text(NoteTextWindow& window, const InputFile& note_texts,
                                              const NoteRecord& note) {
  const std::uint64_t offset = note.text_offset;
  const std::size_t length = note.text_length;
  const std::uint64_t previous_end = window.last_end;
  window.last_end = offset + length;
  if (length == 0)
    return {};
  const std::uint64_t window_end = window.window_offset + window.window_length;
  if (offset >= window.window_offset && offset <= window_end &&
      (offset + length <= window_end || window.window_at_end)) {
    const auto start = static_cast<std::size_t>(offset - window.window_offset);
    return {window.buffer + start,
            std::min<std::size_t>(length, static_cast<std::size_t>(window_end - offset))};
  }
  const bool follows = offset >= previous_end && offset - previous_end < NoteTextWindow::capacity;
  const std::size_t wanted = follows ? NoteTextWindow::capacity : length;
  window.window_offset = offset;
  window.window_length = read_at(note_texts, offset, window.buffer, wanted);
  window.window_at_end = window.window_length < wanted;
  return {window.buffer, std::min(length, window.window_length)};
}

} // namespace zudezuv
