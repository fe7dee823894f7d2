#include "fixture/fixture.h"
#include "fixture/notes_fixture.h"
#include "notes/note_file_set.h"

#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zudezuv {
namespace {

// A note text file of `size` bytes, each byte telling its offset.
std::string numbered_bytes(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i)
    bytes[i] = static_cast<char>(i * 7 % 251);
  return bytes;
}

NoteRecord note_at(std::uint32_t offset, std::uint16_t length) {
  NoteRecord note{};
  note.text_offset = offset;
  note.text_length = length;
  return note;
}

// The window gives, note after note, exactly what a read of each note's
// own text gives: in order, back and forth, far apart, across the end of
// the file and past it.
TEST(NoteTextWindow, GivesWhatReadingEachTextAloneGives) {
  fixture::TempDir dir;
  const std::size_t size = 3 * NoteTextWindow::capacity + 1000;
  const std::string path = dir.write("NAME.CMP", numbered_bytes(size));
  const InputFile file = open_input(path);
  std::vector<NoteRecord> notes;
  for (std::uint32_t at = 0; at < 200000; at += 4000)
    notes.push_back(note_at(at, 4000)); // side by side
  for (std::uint32_t at : {100u, 0u, 250000u, 5u, 131072u, 131071u})
    notes.push_back(note_at(at, 3000)); // back and forth
  notes.push_back(note_at(0, 65535));
  notes.push_back(note_at(65535, 65535));
  notes.push_back(note_at(static_cast<std::uint32_t>(size - 500), 2000)); // runs past the end
  notes.push_back(note_at(static_cast<std::uint32_t>(size - 100), 50));
  notes.push_back(note_at(static_cast<std::uint32_t>(size), 10));      // at the end
  notes.push_back(note_at(static_cast<std::uint32_t>(size + 10), 10)); // past it
  notes.push_back(note_at(10, 0));
  notes.push_back(note_at(20, 30));

  auto window = std::make_unique<NoteTextWindow>();
  open_window(*window, path);
  std::vector<unsigned char> alone(note_text_capacity);
  for (const NoteRecord& note : notes) {
    const std::size_t n = read_at(file, note.text_offset, alone.data(), note.text_length);
    const std::span<const unsigned char> text = read_note_text(*window, note);
    EXPECT_EQ(std::string(text.begin(), text.end()),
              std::string(alone.begin(), alone.begin() + static_cast<std::ptrdiff_t>(n)))
        << note.text_offset << " + " << note.text_length;
  }
}

TEST(NoteTextWindow, MissingFileGivesEmptyTexts) {
  fixture::TempDir dir;
  auto window = std::make_unique<NoteTextWindow>();
  open_window(*window, dir.dir() + "NAME.CMP");
  EXPECT_TRUE(read_note_text(*window, note_at(0, 100)).empty());
  EXPECT_TRUE(read_note_text(*window, note_at(100, 100)).empty());
}

// The window on the note index gives, record after record, what reading
// each record alone gives: in order, back and forth, far apart, a short
// final record, past the end and below 0.
TEST(NoteIndex, GivesWhatReadingEachRecordAloneGives) {
  std::string index;
  const int count = 1000; // 105,000 bytes: several windows
  for (int i = 0; i < count; ++i) {
    fixture::NoteFields fields;
    fields.title = "record " + std::to_string(i);
    fields.note_number = i;
    fields.next_record = (i * 37) % count;
    fields.text_offset = static_cast<std::uint32_t>(i) * 11;
    index += fixture::note_record(fields).bytes;
  }
  index += std::string(50, 'x'); // a short final record
  fixture::TempDir dir;
  auto window = std::make_unique<NoteIndex>();
  open_window(*window, dir.write("NAME.IDX", index));
  // Record `number` decoded from the bytes written, when they hold it whole.
  const auto alone_at = [&](int number) -> std::optional<NoteRecord> {
    const auto offset = static_cast<std::size_t>(number) * note_record::size;
    if (number < 0 || offset + note_record::size > index.size())
      return std::nullopt;
    return decode_note_record(std::span<const unsigned char, note_record::size>(
        reinterpret_cast<const unsigned char*>(index.data()) + offset, note_record::size));
  };

  std::vector<int> numbers;
  for (int i = 0; i < count + 2; ++i)
    numbers.push_back(i);
  for (int i : {5, 4, 999, 0, 156, 155, 157, 312, 1000, 1001, -1, 32767, 998, 999})
    numbers.push_back(i);
  for (int i = 0; i < 3000; i += 7)
    numbers.push_back(i * 37 % (count + 3));
  for (int number : numbers) {
    const std::optional<NoteRecord> alone = alone_at(number);
    const std::optional<NoteRecord> through = read_note_record(*window, number);
    ASSERT_EQ(through.has_value(), alone.has_value()) << number;
    if (alone) {
      EXPECT_EQ(through->title.text(), alone->title.text()) << number;
      EXPECT_EQ(through->note_number, alone->note_number) << number;
      EXPECT_EQ(through->next_record, alone->next_record) << number;
      EXPECT_EQ(through->text_offset, alone->text_offset) << number;
    }
  }
}

TEST(NoteIndex, MissingFileHasNoRecord) {
  fixture::TempDir dir;
  auto window = std::make_unique<NoteIndex>();
  open_window(*window, dir.dir() + "NAME.IDX");
  EXPECT_FALSE(read_note_record(*window, 0));
  EXPECT_FALSE(read_note_record(*window, 1));
}

// Entries of a table longer than the table's buffer arrive whole and in
// order; a final fragment does not.
TEST(BaseNoteTable, GivesEveryWholeEntryInOrder) {
  std::string table;
  const int count = 3 * static_cast<int>(BaseNoteTable::capacity / base_note_entry::size) + 7;
  for (int i = 0; i < count; ++i)
    table += fixture::base_note_entry(i % 32768 - (i % 3 == 0 ? 20000 : 0)).bytes;
  table += "BAS!"; // 4 bytes: no entry
  fixture::TempDir dir;
  auto base_notes = std::make_unique<BaseNoteTable>();
  base_notes->file = open_input(dir.write("NAME.BAS", table));
  for (int i = 0; i < count; ++i) {
    const std::optional<BaseNoteEntry> entry = read_base_note_entry(*base_notes);
    ASSERT_TRUE(entry) << i;
    EXPECT_EQ(entry->base_record, static_cast<std::int16_t>(i % 32768 - (i % 3 == 0 ? 20000 : 0)))
        << i;
  }
  EXPECT_FALSE(read_base_note_entry(*base_notes));
  EXPECT_FALSE(read_base_note_entry(*base_notes));

  auto missing = std::make_unique<BaseNoteTable>();
  EXPECT_FALSE(read_base_note_entry(*missing));
}

} // namespace
} // namespace zudezuv
