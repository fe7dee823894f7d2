// The walk over a note file's threads, shared by every listing of a note
// file: the base-note table in file order, and from each base note along
// next_record to the end of its thread. What is printed for a note is the
// visitor's business; which notes are visited, and in what order, is fixed
// here.
#pragma once

#include "notes/note_file_set.h"
#include "notes/note_record.h"

#include <cstdint>
#include <optional>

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
  whole_threads, // every note of each thread, in the order of the links
};

// Where a visited note stands.
struct NotePlace {
  int record_number;
  bool thread_head;         // the record a base-note entry points to
  std::int64_t entry;       // the base-note entry of its thread, from 0 in table order
  std::int16_t base_record; // the record that entry points to: its thread's head
};

// Calls `visit(const NoteRecord&, NotePlace)` for each note read whole, in
// listing order; the walk stops as soon as `visit` returns false. A thread
// ends at a record that cannot be read whole (it is not visited), at one
// already visited in this thread, and after a note whose next_record is 0 or
// negative.
template <typename Visit>
void walk_notes(NoteFileSet& files, ThreadGuard& guard, WalkDepth depth, Visit&& visit) {
  std::int64_t entry_number = 0;
  while (std::optional<BaseNoteEntry> entry = read_base_note_entry(files.base_notes)) {
    begin_thread(guard);
    NotePlace place{entry->base_record, true, entry_number++, entry->base_record};
    while (place.record_number >= 0 && first_in_thread(guard, place.record_number)) {
      std::optional<NoteRecord> note = read_note_record(files.note_index, place.record_number);
      if (!note)
        break;
      if (!visit(*note, place))
        return;
      if (depth == WalkDepth::heads_only || note->next_record <= 0)
        break;
      place.record_number = note->next_record;
      place.thread_head = false;
    }
  }
}

} // namespace zudezuv
