/*
 * Sums up a data set by walking it with a counter made for its kind, whose methods the walk calls
 * as it reads. The counters keep nothing of their own: each writes through a reference into the
 * caller's Summary, while the walk's result goes back as the return value.
 */
#include "host/summary.h"

#include "kinds/format_table.h"
#include "library/library_walk.h"
#include "notes/note_walk.h"
#include "talk/talk_walk.h"

namespace zudezuv::host {
namespace {

struct NoteCounter {
  static constexpr NoteHooks hooks{};

  Summary& summary;

  // The counts need the whole data set, so the walk is never asked to end early.
  bool stopped() const { return false; }

  void data_set(const NoteDataSet& notes) {
    summary.label = notes.display_name;
    summary.title = notes.note_file_title;
  }

  void note(const NoteRecord& note, const NotePlace& place, std::span<const unsigned char>) {
    // A thread's head counts in both fields: a thread of a head and two replies adds 1 to
    // first_count and 3 to second_count.
    summary.first_count += place.thread_head ? 1 : 0;
    summary.second_count += 1;
    take_date(summary.dates, note.note_date);
  }
};

struct LibraryCounter {
  static constexpr LibraryHooks hooks{};

  Summary& summary;

  bool stopped() const { return false; }
  void data_set(const LibraryDataSet&) {}

  // Only the listed entries (number other than 0) reach it.
  void entry(const LibraryEntry& entry, const LibraryPlace&, DescriptionStore&) {
    summary.first_count += 1;
    summary.second_count += entry.file_size;
    take_date(summary.dates, entry.date);
  }
};

struct RoomCounter {
  static constexpr talk::TalkHooks hooks{};

  Summary& summary;

  bool stopped() const { return false; }

  void data_set(const talk::TalkDataSet& room) {
    // Either header may be null; the title or label then stays as the caller passed it.
    if (room.room_header != nullptr)
      summary.title = room.room_header->room_title.text();
    if (room.user_header != nullptr)
      summary.label = room.user_header->room_label.text();
  }

  void user(const talk::TalkUserRecord&, const talk::TalkUserPlace&) { summary.second_count += 1; }
  void users_end(std::int64_t) {}
  void lines_begin() {}

  void line(const talk::TalkLineRecord& line, std::int64_t) {
    summary.first_count += 1;
    take_date(summary.dates, line.line_date);
  }
};

} // namespace

// The counts are added to, not set, so `summary` must come in fresh.
DataSetRun summarize(const DataSet& set, Summary& summary) {
  return visit_kind(set.kind, [&]<DataSetKind Kind>(KindTag<Kind>) {
    if constexpr (Kind == DataSetKind::notes) {
      NoteCounter counter{summary};
      return walk_note_file(set, WalkDepth::whole_threads, counter);
    } else if constexpr (Kind == DataSetKind::library) {
      LibraryCounter counter{summary};
      return walk_library(set, Descriptions::read, counter);
    } else {
      // Every kind but the two above lands here, so a new kind needs a branch of its own or it is
      // walked as a talk room.
      RoomCounter counter{summary};
      return talk::walk_talk_room(set, counter);
    }
  });
}

} // namespace zudezuv::host
