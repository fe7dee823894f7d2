// The walk over a note file set, the one reader of a note file: the
// listings and the JSON export are printers that it hands the same notes,
// in the same order, with the same guards. It reads the display name and
// the title, then the base-note table in file order, and from each base
// note along next_record to the end of its thread.
#pragma once

#include "common/counted_field.h"
#include "common/partial_record.h"
#include "common/printer_hooks.h"
#include "common/read_error_hook.h"
#include "dataset/data_set.h"
#include "notes/note_file_set.h"
#include "notes/note_record.h"

#include <bitset>
#include <concepts>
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

// What a note listing or export shows: every note of every thread with
// its text (/BA), or the index of base notes (/BI).
enum class NoteListing { whole, index };

enum class WalkDepth {
  heads_only,    // the record each base-note entry points to, never following next_record
  thread_links,  // every note of each thread, in the order of the links, without texts
  whole_threads, // the same, each with its text
};

// What the walk knows before the first note.
struct NoteDataSet {
  std::string_view name;                // the note file's name, as typed
  std::string_view bbs_dir;             // as typed
  std::string_view others_dir;          // as typed
  std::string_view display_name;        // from the alias list, up to its first NUL: what is printed
  std::string_view display_name_stored; // all the bytes read of its line (or the upper-cased name)
  std::string_view note_file_title;     // from NAME.MSG, up to its first NUL: what is printed
  std::string_view note_file_title_stored; // all the bytes read of the line
  // The five files, in the order of NoteFilePaths; NAME.CMP is opened only
  // with WalkDepth::whole_threads.
  std::span<const DataFile> files;
};

// How the listing shows a note.
enum class NoteShown {
  index_line, // WalkDepth::heads_only: the note's line of the index
  deleted,    // a deleted note: its kind, title and author, and "Deleted."
  in_full,    // a heading that shows its base note (see BaseNoteContext), then its text
};

// The base note whose number, title, response total and status a note
// shown in full shows in its heading: the last base note shown in full
// before it or the note itself, across threads; nothing clears it when the
// next base-note entry begins, and a deleted note leaves it alone. Before
// the first base note it holds 0 and an empty title.
struct BaseNoteContext {
  int shown_number = 0; // the base note's note_number + 1: the number of "Note N"
  CountedText<note_record::title.slot> title{};
  int response_total = 0; // its response_count
  bool closed = false;
  bool author_write_only = false;
};

// Where a note stands, and how the listing shows it.
struct NotePlace {
  int record_number;
  bool thread_head;         // the record a base-note entry points to
  std::int64_t entry;       // the base-note entry of its thread, from 0 in table order
  std::int16_t base_record; // the record that entry points to: its thread's head
  NoteShown shown;
  NoteKind kind; // what its note_kind says, for a note shown in full; other otherwise
  // The number the listing shows the note under: its note_number + 1 on its
  // index line, its context's number in a heading; none for a deleted note.
  std::optional<int> listing_number;
  const BaseNoteContext* context; // for a note shown in full; null otherwise
};

// The optional hooks of a note printer. A printer names the ones it takes,
//   static constexpr NoteHooks hooks{.unreached = true};
// and NotePrinter accepts it only when it has exactly those: a hook that is
// missing or misspelt, or one that is not named, does not compile.
struct NoteHooks {
  // base_note_entry(const BaseNoteEntry&, const BaseNoteEntryPlace&): each
  // entry of the base-note table, before the notes of its thread, whether or
  // not its head record could be read.
  bool base_note_entries = false;
  // unreached(const NoteRecord&, std::uint64_t record_number, text), with
  // WalkDepth::whole_threads: after the threads, each other whole record of
  // the note index, in index order, with its text; past record 32,767 too,
  // which no record number reaches.
  bool unreached = false;
  // partial_record(std::string_view file, const PartialRecord&): see
  // common/partial_record.h.
  bool partial_records = false;
  // read_error(const DataFile&): see common/read_error_hook.h.
  bool read_errors = false;
};

// Where a base-note entry stands, and whether the walk could read the
// record it points to.
struct BaseNoteEntryPlace {
  std::int64_t entry; // from 0 in table order
  bool head_read;     // its base_record is a whole record of the note index
};

template <class Printer>
concept HasBaseNoteEntryHook = requires(Printer& printer, const BaseNoteEntry& entry,
                                        const BaseNoteEntryPlace& place) {
  printer.base_note_entry(entry, place);
};

template <class Printer>
concept HasUnreachedHook = requires(Printer& printer, const NoteRecord& note,
                                    std::span<const unsigned char> text) {
  printer.unreached(note, std::uint64_t(), text);
};

// What walk_note_file tells a printer (see there), and the hooks it says it
// takes.
template <class Printer>
concept TellsNotes = requires(Printer& printer, const Printer& asked, const NoteDataSet& notes,
                              const NoteRecord& note, const NotePlace& place,
                              std::span<const unsigned char> text) {
  { asked.stopped() } -> std::same_as<bool>;
  printer.data_set(notes);
  printer.note(note, place, text);
};

template <class Printer>
concept NotePrinter =
    std::same_as<const NoteHooks, decltype(Printer::hooks)> && TellsNotes<Printer> &&
    HookNamedExactly<Printer::hooks.base_note_entries, HasBaseNoteEntryHook<Printer>> &&
    HookNamedExactly<Printer::hooks.unreached, HasUnreachedHook<Printer>> &&
    HookNamedExactly<Printer::hooks.partial_records, HasPartialRecordHook<Printer>> &&
    HookNamedExactly<Printer::hooks.read_errors, HasReadErrorHook<Printer>>;

// Everything a walk holds for the length of one call: set aside once, so
// that nothing is allocated per note.
struct NoteWalkWork {
  NoteFileSet files;
  ThreadGuard guard;
  std::bitset<ThreadGuard::records> told; // the records told as notes of a thread
  BaseNoteContext context;
};

// After the threads: each whole record of the note index that no thread
// told, in index order, those past 32,767 (which no thread can tell) too.
template <class Printer>
void tell_unreached(NoteFileSet& files, const std::bitset<ThreadGuard::records>& told,
                    Printer& printer) {
  const std::uint64_t records = file_size(files.note_index.file) / note_record::size;
  for (std::uint64_t number = 0; number < records && !printer.stopped(); ++number) {
    if (number < ThreadGuard::records && told[static_cast<std::size_t>(number)])
      continue;
    std::optional<NoteRecord> note = read_note_record_at(files.note_index, number);
    if (!note)
      break;
    printer.unreached(*note, number, read_note_text(files.note_texts, *note));
  }
}

// Renews the context from a base note shown in full.
inline void set_context(BaseNoteContext& context, const NoteRecord& note) {
  context.shown_number = note.note_number + 1;
  context.title = owned_text(note.title);
  context.response_total = note.response_count;
  context.closed = note.closed;
  context.author_write_only = note.author_write_only;
}

// The threads of the walk below, then the records no thread reached.
template <NotePrinter Printer>
void walk_threads(NoteWalkWork& work, WalkDepth depth, Printer& printer) {
  NoteFileSet& files = work.files;
  std::int64_t entry_number = 0;
  while (std::optional<BaseNoteEntry> entry = read_base_note_entry(files.base_notes)) {
    begin_thread(work.guard);
    NotePlace place{.record_number = entry->base_record,
                    .thread_head = true,
                    .entry = entry_number++,
                    .base_record = entry->base_record,
                    .shown = NoteShown::index_line,
                    .kind = NoteKind::other,
                    .listing_number = std::nullopt,
                    .context = nullptr};
    std::optional<NoteRecord> note = read_note_record(files.note_index, place.record_number);
    if constexpr (Printer::hooks.base_note_entries) {
      if (printer.stopped())
        return;
      printer.base_note_entry(*entry, BaseNoteEntryPlace{place.entry, note.has_value()});
    }
    // A record is read before it is known to be the first of its thread:
    // only a thread that leads back into itself reads one more than it tells.
    while (note && first_in_thread(work.guard, place.record_number)) {
      if (printer.stopped())
        return;
      if (depth == WalkDepth::heads_only) {
        place.listing_number = note->note_number + 1;
        printer.note(*note, place, std::span<const unsigned char>());
        break;
      }
      work.told[static_cast<std::size_t>(place.record_number)] = true;
      if (note->deleted) {
        place.shown = NoteShown::deleted;
        place.kind = NoteKind::other;
        place.listing_number = std::nullopt;
        place.context = nullptr;
      } else {
        place.kind = kind_of(*note);
        if (place.kind == NoteKind::base)
          set_context(work.context, *note);
        place.shown = NoteShown::in_full;
        place.listing_number = work.context.shown_number;
        place.context = &work.context;
      }
      printer.note(*note, place,
                   depth == WalkDepth::whole_threads ? read_note_text(files.note_texts, *note)
                                                     : std::span<const unsigned char>());
      if (note->next_record <= 0)
        break;
      place.record_number = note->next_record;
      place.thread_head = false;
      note = read_note_record(files.note_index, place.record_number);
    }
  }

  if constexpr (Printer::hooks.unreached) {
    if (depth == WalkDepth::whole_threads)
      tell_unreached(files, work.told, printer);
  }
}

// Walks the board `set` (a data set of kind notes), telling `printer`, in
// this order:
//   data_set(NoteDataSet)       once the display name and title are read and
//                               the files of the walk are open (NAME.CMP only
//                               with WalkDepth::whole_threads)
//   note(NoteRecord, NotePlace, text)
//                               for each note read whole, in listing order
//                               (WalkDepth::thread_links tells the same notes
//                               as whole_threads, with empty texts);
//                               with WalkDepth::whole_threads `text` is the
//                               note's text, as much of it as NAME.CMP holds
//                               (valid until the next call); otherwise empty
//   base_note_entry(...)        see NoteHooks: before each thread
//   unreached(...)              see NoteHooks
//   partial_record(file, PartialRecord)
//                               for a printer that takes it, last: the bytes
//                               after the last whole record of NAME.BAS
//                               ("base_note_table"), then of NAME.IDX
//                               ("note_index"), each when there are any
//   read_error(DataFile)
//                               for a printer that takes it, after those:
//                               each file of the data set whose read failed
// printer.stopped() is asked before each note; once it is true the walk
// ends. A thread ends at a record that cannot be read whole (it is not
// told), at one already told in this thread, and after a note whose
// next_record is 0 or negative. Returns what became of each file.
template <NotePrinter Printer>
DataSetRun walk_note_file(const DataSet& set, WalkDepth depth, Printer& printer) {
  FileFacts alias_facts;
  FileFacts title_facts;
  const std::string display_line =
      lookup_display_name(set.name, set.files[note_file::alias_list], &alias_facts);
  const std::string title_line =
      read_note_file_title(set.files[note_file::title_file], &title_facts);
  // What a %s of each prints: up to its first NUL.
  const std::string_view display_name =
      std::string_view(display_line).substr(0, display_line.find('\0'));
  const std::string_view note_file_title =
      std::string_view(title_line).substr(0, title_line.find('\0'));
  auto work = std::make_unique_for_overwrite<NoteWalkWork>();
  work->told.reset();
  work->context = BaseNoteContext();
  NoteFileSet& files = work->files;
  const bool with_texts = depth == WalkDepth::whole_threads;
  open_note_file_set(files, set, with_texts);
  const DataFile data_files[] = {
      {"alias_list", set.files[note_file::alias_list].path, &alias_facts},
      {"title_file", set.files[note_file::title_file].path, &title_facts},
      {"base_note_table", set.files[note_file::base_note_table].path, &files.base_notes.file.facts},
      {"note_index", set.files[note_file::note_index].path, &files.note_index.file.facts},
      {"note_text_file", set.files[note_file::note_text_file].path,
       with_texts ? &files.note_texts.file.facts : nullptr},
  };
  printer.data_set(NoteDataSet{set.name, set.dir, set.others, display_name, display_line,
                               note_file_title, title_line, data_files});
  walk_threads(*work, depth, printer);
  if (!printer.stopped()) {
    tell_partial_record<base_note_entry::size>(printer, "base_note_table", files.base_notes.file);
    tell_partial_record<note_record::size>(printer, "note_index", files.note_index.file);
    tell_read_errors(printer, data_files);
  }
  DataSetRun run;
  run.file_count = note_file::count;
  take_file_run(run, note_file::alias_list, alias_facts);
  take_file_run(run, note_file::title_file, title_facts);
  take_file_run(run, note_file::base_note_table, files.base_notes.file, base_note_entry::size);
  take_file_run(run, note_file::note_index, files.note_index.file, note_record::size);
  if (with_texts)
    take_file_run(run, note_file::note_text_file, files.note_texts.file, 0);
  return run;
}

} // namespace zudezuv
