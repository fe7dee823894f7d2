#include "notes/note_file_set.h"

#include "notes/text_line.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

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

// `text`, which holds no NUL, with a to z upper-cased.
std::string upper_cased(std::string_view text) {
  std::string upper(text);
  upper_copy(upper.data(), upper.c_str());
  return upper;
}

} // namespace

NoteFilePaths note_file_paths(std::string_view name, std::string_view bbs_dir,
                              std::string_view others_dir) {
  return {join_path(others_dir, "ALIAS.BBS", ""), join_path(bbs_dir, name, ".MSG"),
          join_path(bbs_dir, name, ".BAS"), join_path(bbs_dir, name, ".IDX"),
          join_path(bbs_dir, name, ".CMP")};
}

void open_note_file_set(NoteFileSet& files, const DataSet& set, bool with_texts) {
  files.base_notes.file = open_input(set.files[note_file::base_note_table]);
  files.base_notes.next_offset = 0;
  files.base_notes.begin = 0;
  files.base_notes.end = 0;
  open_window(files.note_index, set.files[note_file::note_index]);
  if (with_texts)
    open_window(files.note_texts, set.files[note_file::note_text_file]);
  else
    attach_window(files.note_texts, InputFile());
}

std::string lookup_display_name(std::string_view name, const DataPath& alias_list,
                                FileFacts* facts) {
  // The name is taken whole, however long: a name longer than an alias line
  // simply matches no pair.
  const std::string wanted = upper_cased(up_to_nul(name));
  auto reader = std::make_unique_for_overwrite<Reader>();
  open_reader(*reader, alias_list);
  char display[line_capacity];
  char file_name[line_capacity];
  std::string found = wanted;
  // A line that stores no bytes, empty or the end of the file, ends the
  // lookup; so does a display name left without its second line.
  std::size_t display_stored = 0;
  while ((display_stored = read_text_line(display, line_capacity, *reader)) != 0 &&
         read_text_line(file_name, line_capacity, *reader) != 0) {
    upper_copy(file_name, file_name);
    if (std::strcmp(file_name, wanted.c_str()) == 0) {
      found.assign(display, display_stored);
      break;
    }
  }
  finish_reading(reader->file);
  if (facts != nullptr)
    *facts = std::move(reader->file.facts); // once the reading is done
  return found;
}

std::string read_note_file_title(const DataPath& title_file, FileFacts* facts) {
  auto reader = std::make_unique_for_overwrite<Reader>();
  open_reader(*reader, title_file);
  char title[line_capacity];
  const std::size_t stored = read_text_line(title, line_capacity, *reader);
  finish_reading(reader->file);
  if (facts != nullptr)
    *facts = std::move(reader->file.facts);
  return std::string(title, stored);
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

std::optional<NoteRecord> read_note_record_at(NoteIndex& note_index, std::uint64_t record_number) {
  constexpr std::size_t size = note_record::size;
  const std::span<const unsigned char> bytes = read_window(note_index, record_number * size, size);
  if (bytes.size() < size)
    return std::nullopt;
  return decode_note_record(bytes.first<size>());
}

} // namespace zudezuv
