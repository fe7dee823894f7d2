/*
 * Condenses a data set into a Summary by walking it with a small counter object. summarize picks
 * the walk and the counter for the kind; the walk calls the counter's methods, which write
 * straight into the Summary through a reference. What the two counts mean depends on the kind:
 * thread heads and notes, listed entries and their total bytes, or talk lines and users.
 */
#include "host/summary.h"

#include "library/library_walk.h"
#include "notes/note_walk.h"
#include "talk/talk_walk.h"

namespace zudezuv::host {
namespace {

int date_key(const PackedDate& date) {
  // Packs a date into one number that sorts by year, then month, then day, given a month below 16
  // and a day below 32. 15 March 2004 gives 24 * 512 + 3 * 32 + 15 = 12399.
  return (date.year - 1980) << 9 | date.month << 5 | date.day;
}

struct NoteCounter {
  static constexpr NoteHooks hooks{.partial_records = true};

  Summary& summary;
  NoteFilePaths paths;

  // The counters have no reason to end a walk early, so their answer is always false.
  bool stopped() const { return false; }

  void data_set(const NoteDataSet& notes) {
    // Kept because partial_record is told only which file is damaged, not its path; data_set must
    // therefore be called before it.
    paths = notes.paths;
    summary.label = notes.display_name;
    summary.title = notes.note_file_title;
  }

  void note(const NoteRecord& note, const NotePlace& place, std::span<const unsigned char>) {
    summary.first_count += place.thread_head ? 1 : 0;
    summary.second_count += 1;
    take_date(summary.dates, note.note_date);
  }

  void partial_record(std::string_view file, const PartialRecord&) {
    // Any name other than "base_note_table" is taken to mean the note index. A file is added once
    // per partial record, so it can be listed more than once.
    summary.damaged.push_back(file == "base_note_table" ? paths.base_note_table : paths.note_index);
  }
};

struct LibraryCounter {
  static constexpr LibraryHooks hooks{.partial_records = true};

  Summary& summary;
  std::string index_file;

  bool stopped() const { return false; }
  void data_set(const LibraryDataSet& library) { index_file = library.paths.index_file; }

  // Only the listed entries (number other than 0) reach it.
  void entry(const LibraryEntry& entry, const LibraryPlace&, DescriptionStore&) {
    summary.first_count += 1;
    // A sum of bytes, not a count as in the other two counters.
    summary.second_count += entry.file_size;
    take_date(summary.dates, entry.date);
  }

  void partial_record(std::string_view, const PartialRecord&) {
    summary.damaged.push_back(index_file);
  }
};

struct RoomCounter {
  static constexpr talk::TalkHooks hooks{.partial_records = true};

  Summary& summary;
  talk::TalkRoomPaths paths;

  bool stopped() const { return false; }

  void data_set(const talk::TalkDataSet& room) {
    paths = room.paths;
    // Either header may be absent, and the title or label is then left unset.
    if (room.room_header != nullptr)
      summary.title = room.room_header->room_title.text();
    if (room.user_header != nullptr)
      summary.label = room.user_header->room_label.text();
  }

  void user(const talk::TalkUserRecord&, const talk::TalkUserPlace&) { summary.second_count += 1; }
  // Nothing is counted at these two points; the empty bodies are there for the walk to call.
  void users_end(std::int64_t) {}
  void lines_begin() {}

  void line(const talk::TalkLineRecord& line, std::int64_t) {
    summary.first_count += 1;
    take_date(summary.dates, line.line_date);
  }

  void partial_record(std::string_view file, const PartialRecord&) {
    summary.damaged.push_back(file == "line_file" ? paths.line_file : paths.user_file);
  }
};

} // namespace

void take_date(DateRange& range, const PackedDate& date) {
  // The first date sets both ends. `any` is tested first, so the ends are not compared before they
  // hold a date.
  if (!range.any || date_key(date) < date_key(range.first))
    range.first = date;
  if (!range.any || date_key(date) > date_key(range.last))
    range.last = date;
  range.any = true;
}

Summary summarize(const DataSet& data_set) {
  Summary summary;
  switch (data_set.kind) {
  case DataSetKind::notes: {
    // The counter refers to `summary` and does not copy it, so what the walk counts is already in
    // the value returned below.
    NoteCounter counter{summary, {}};
    walk_note_file(data_set.name, data_set.dir, data_set.others, WalkDepth::whole_threads, counter);
    break;
  }
  case DataSetKind::library: {
    LibraryCounter counter{summary, {}};
    walk_library(data_set.dir, Descriptions::read, counter);
    break;
  }
  case DataSetKind::talk: {
    RoomCounter counter{summary, {}};
    talk::walk_talk_room(data_set.name, data_set.dir, counter);
    break;
  }
  }
  return summary;
}

} // namespace zudezuv::host
