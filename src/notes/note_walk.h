// The walk over a note file set, the one reader of a note file: the
// listings and the JSON export are printers that it hands the same notes,
// in the same order, with the same guards. It reads the display name and
// the title, then the base-note table in file order, and from each base
// note along next_record to the end of its thread.
#pragma once

#include "common/partial_record.h"
#include "notes/note_file_set.h"
#include "notes/note_record.h"

#include <bitset>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zudezuv {

// Keeps a thread from listing a record twice, so that a next_record that
// leads back into its own thread ends the thread instead of looping. Each
// record number (0 to 32,767) is stamped with the generation of the thread
// that listed it last; a new thread takes a new generation, so nothing is
// cleared between threads. Value-initialised, it is ready for use.
struct ThreadGuard {
  static constexpr int records = 32768;

  std::uint32_t generation = 0;
  std::uint32_t stamps[records] = {};
};

inline void begin_thread(ThreadGuard& guard) {
  if (++guard.generation == 0) { // wrapped: the old stamps could match again
    for (std::uint32_t& stamp : guard.stamps)
      stamp = 0;
    guard.generation = 1;
  }
}

// True the first time `record_number` (0 to 32,767) is met in this thread.
inline bool first_in_thread(ThreadGuard& guard, int record_number) {
  std::uint32_t& stamp = guard.stamps[record_number];
  if (stamp == guard.generation)
    return false;
  stamp = guard.generation;
  return true;
}

enum class WalkDepth {
  heads_only,    // the record each base-note entry points to, never following next_record
  whole_threads, // every note of each thread, in the order of the links, with its text
};

// What the walk knows before the first note.
struct NoteDataSet {
  std::string_view name;       // the note file's name, as typed
  std::string_view bbs_dir;    // as typed
  std::string_view others_dir; // as typed
  const NoteFilePaths& paths;
  std::string_view display_name;           // from the alias list
  std::string_view note_file_title;        // from NAME.MSG, up to its first NUL: what is printed
  std::string_view note_file_title_stored; // all the bytes read of the line
};

// Where a visited note stands.
struct NotePlace {
  int record_number;
  bool thread_head;         // the record a base-note entry points to
  std::int64_t entry;       // the base-note entry of its thread, from 0 in table order
  std::int16_t base_record; // the record that entry points to: its thread's head
};

// Everything a walk holds for the length of one call: set aside once, so
// that nothing is allocated per note.
struct NoteWalkWork {
  NoteFileSet files;
  ThreadGuard guard;
  std::bitset<ThreadGuard::records> told; // the records told as notes of a thread
};

// After the threads: each record of the note index that no thread told, in
// index order, up to the last that a record number can reach.
template <class Printer>
void tell_unreached(NoteFileSet& files, const std::bitset<ThreadGuard::records>& told,
                    Printer& printer) {
  const std::uint64_t records = file_size(files.note_index.file) / note_record::size;
  const int last =
      records < ThreadGuard::records ? static_cast<int>(records) : ThreadGuard::records;
  for (int number = 0; number < last && !printer.stopped(); ++number) {
    if (told[static_cast<std::size_t>(number)])
      continue;
    std::optional<NoteRecord> note = read_note_record(files.note_index, number);
    if (!note)
      break;
    printer.unreached(*note, number, read_note_text(files.note_texts, *note));
  }
}

// Walks note file `name` of `bbs_dir`, with the alias list of `others_dir`,
// telling `printer`, in this order:
//   data_set(NoteDataSet)       once the display name and title are read and
//                               the files of the walk are open (NAME.CMP only
//                               with WalkDepth::whole_threads)
//   note(NoteRecord, NotePlace, text)
//                               for each note read whole, in listing order;
//                               with WalkDepth::whole_threads `text` is the
//                               note's text, as much of it as NAME.CMP holds
//                               (valid until the next call); otherwise empty
//   unreached(NoteRecord, record_number, text)
//                               with WalkDepth::whole_threads, for a printer
//                               that has it: after the threads, each other
//                               record of the note index, in index order,
//                               with its text (records past 32,767, which no
//                               record number reaches, are not read)
//   partial_record(file, PartialRecord)
//                               for a printer that has it, last: the bytes
//                               after the last whole record of NAME.BAS
//                               ("base_note_table"), then of NAME.IDX
//                               ("note_index"), each when there are any
// printer.stopped() is asked before each note; once it is true the walk
// ends. A thread ends at a record that cannot be read whole (it is not
// told), at one already told in this thread, and after a note whose
// next_record is 0 or negative.
template <class Printer>
void walk_note_file(std::string_view name, std::string_view bbs_dir, std::string_view others_dir,
                    WalkDepth depth, Printer& printer) {
  const NoteFilePaths paths = note_file_paths(name, bbs_dir, others_dir);
  const std::string display_name = lookup_display_name(name, paths.alias_list);
  const std::string title_line = read_note_file_title(paths.title_file);
  const std::string_view note_file_title =
      std::string_view(title_line).substr(0, title_line.find('\0'));
  auto work = std::make_unique_for_overwrite<NoteWalkWork>();
  work->told.reset();
  NoteFileSet& files = work->files;
  open_note_file_set(files, paths, depth == WalkDepth::whole_threads);
  printer.data_set(
      NoteDataSet{name, bbs_dir, others_dir, paths, display_name, note_file_title, title_line});

  std::int64_t entry_number = 0;
  while (std::optional<BaseNoteEntry> entry = read_base_note_entry(files.base_notes)) {
    begin_thread(work->guard);
    NotePlace place{entry->base_record, true, entry_number++, entry->base_record};
    while (place.record_number >= 0 && first_in_thread(work->guard, place.record_number)) {
      std::optional<NoteRecord> note = read_note_record(files.note_index, place.record_number);
      if (!note)
        break;
      if (printer.stopped())
        return;
      if (depth == WalkDepth::heads_only) {
        printer.note(*note, place, std::span<const unsigned char>());
        break;
      }
      work->told[static_cast<std::size_t>(place.record_number)] = true;
      printer.note(*note, place, read_note_text(files.note_texts, *note));
      if (note->next_record <= 0)
        break;
      place.record_number = note->next_record;
      place.thread_head = false;
    }
  }

  if constexpr (requires(const NoteRecord& note, std::span<const unsigned char> text) {
                  printer.unreached(note, 0, text);
                }) {
    if (depth == WalkDepth::whole_threads)
      tell_unreached(files, work->told, printer);
  }
  tell_partial_record<base_note_entry::size>(printer, "base_note_table", files.base_notes.file);
  tell_partial_record<note_record::size>(printer, "note_index", files.note_index.file);
}

} // namespace zudezuv
