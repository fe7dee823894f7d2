#include "fixture/fixture.h"
#include "fixture/notes_fixture.h"
#include "kinds/format_table.h"
#include "notes/note_walk.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zudezuv {
namespace {

TEST(ThreadGuard, ForgetsEachThreadWhenTheNextBegins) {
  auto guard = std::make_unique<ThreadGuard>();
  begin_thread(*guard);
  EXPECT_TRUE(first_in_thread(*guard, 0));
  EXPECT_TRUE(first_in_thread(*guard, 32767));
  EXPECT_FALSE(first_in_thread(*guard, 0));
  EXPECT_FALSE(first_in_thread(*guard, 32767));
  begin_thread(*guard);
  EXPECT_TRUE(first_in_thread(*guard, 0));
  EXPECT_FALSE(first_in_thread(*guard, 0));
}

TEST(ThreadGuard, StampsLeftFromBeforeTheGenerationWrapsDoNotMatch) {
  auto guard = std::make_unique<ThreadGuard>();
  begin_thread(*guard); // generation 1
  EXPECT_TRUE(first_in_thread(*guard, 5));
  guard->generation = 0xFFFFFFFF; // as after four billion threads
  begin_thread(*guard);           // wraps round to generation 1 again
  EXPECT_TRUE(first_in_thread(*guard, 5));
  EXPECT_FALSE(first_in_thread(*guard, 5));
}

// What a printer sees of one note.
struct Seen {
  int record_number;
  NoteShown shown;
  std::optional<int> listing_number;
  // The context's number, title and status, for a note shown in full.
  std::optional<int> context_number;
  std::string context_title;
  bool context_closed;
  bool operator==(const Seen&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Seen& s) {
  return os << "record " << s.record_number << " shown " << static_cast<int>(s.shown) << " listing "
            << s.listing_number.value_or(-1) << " context " << s.context_number.value_or(-1) << " "
            << s.context_title << " " << s.context_closed;
}

struct SeenPrinter {
  static constexpr NoteHooks hooks{.unreached = true};

  std::vector<Seen> seen{};
  std::vector<std::string> files{};
  std::vector<std::int64_t> unreached_records{};

  bool stopped() const { return false; }
  void data_set(const NoteDataSet& notes) {
    for (const DataFile& file : notes.files)
      files.push_back(std::string(file.name) + (file.facts == nullptr ? ""
                                                : file.facts->opened  ? " opened"
                                                                      : " missing"));
  }
  void note(const NoteRecord&, const NotePlace& place, std::span<const unsigned char>) {
    Seen s{place.record_number, place.shown, place.listing_number, std::nullopt, "", false};
    if (place.context != nullptr) {
      s.context_number = place.context->shown_number;
      s.context_title = std::string(place.context->title.text());
      s.context_closed = place.context->closed;
    }
    seen.push_back(s);
  }
  void unreached(const NoteRecord&, std::int64_t record_number, std::span<const unsigned char>) {
    unreached_records.push_back(record_number);
  }
};

// The walk works out the number each note is listed under and the base
// note its heading shows: a base note shown in full renews the context, a
// deleted one does not and has no number, and the context carries over into
// the next thread; the index lists every head under its own number.
TEST(NoteWalk, HandsEachNoteItsListingNumberAndContext) {
  using fixture::Note;
  fixture::TempDir dir;
  const std::vector<Note> notes = {
      {{.title = "First", .kind = "Bas", .next_record = 1, .note_number = 4, .closed = 1}},
      {{.title = "Reply", .kind = "Res", .note_number = 1}},
      {{.title = "Gone", .kind = "Bas", .next_record = 3, .note_number = 8, .deleted = 1}},
      {{.title = "Odd", .kind = "Xyz", .note_number = 2}},
      {{.title = "Second", .kind = "Bas", .note_number = 6}},
      {{.title = "Unreached", .kind = "Bas"}},
  };
  fixture::write_note_file_set(dir.path / "BBS", "N", fixture::lay_out_notes(notes, {0, 2, 4}));
  const std::string bbs = dir.dir() + "BBS/";

  SeenPrinter full;
  walk_note_file(make_data_set(DataSetKind::notes, "N", bbs, bbs), WalkDepth::whole_threads, full);
  const auto in_full = NoteShown::in_full;
  EXPECT_EQ(full.seen, (std::vector<Seen>{
                           {0, in_full, 5, 5, "First", true},
                           {1, in_full, 5, 5, "First", true},
                           {2, NoteShown::deleted, std::nullopt, std::nullopt, "", false},
                           {3, in_full, 5, 5, "First", true},
                           {4, in_full, 7, 7, "Second", false},
                       }));
  EXPECT_EQ(full.unreached_records, std::vector<std::int64_t>{5});
  EXPECT_EQ(full.files, (std::vector<std::string>{"alias_list missing", "title_file missing",
                                                  "base_note_table opened", "note_index opened",
                                                  "note_text_file opened"}));

  SeenPrinter index;
  walk_note_file(make_data_set(DataSetKind::notes, "N", bbs, bbs), WalkDepth::heads_only, index);
  const auto line = NoteShown::index_line;
  EXPECT_EQ(index.seen, (std::vector<Seen>{{0, line, 5, std::nullopt, "", false},
                                           {2, line, 9, std::nullopt, "", false},
                                           {4, line, 7, std::nullopt, "", false}}));
  EXPECT_TRUE(index.unreached_records.empty());
  EXPECT_EQ(index.files.back(), "note_text_file") << "not opened for the index";
}

// A printer is taken only with exactly the optional hooks it names: one it
// names but lacks (misspelt, say), one it has but does not name, and a
// printer that names none at all are all refused when compiling.
struct PlainPrinter {
  bool stopped() const;
  void data_set(const NoteDataSet&);
  void note(const NoteRecord&, const NotePlace&, std::span<const unsigned char>);
};
struct NamesAndHasUnreached : PlainPrinter {
  static constexpr NoteHooks hooks{.unreached = true};
  void unreached(const NoteRecord&, std::int64_t, std::span<const unsigned char>);
};
struct NamesButMisspells : PlainPrinter {
  static constexpr NoteHooks hooks{.unreached = true};
  void unreachd(const NoteRecord&, std::int64_t, std::span<const unsigned char>);
};
struct HasButDoesNotName : PlainPrinter {
  static constexpr NoteHooks hooks{};
  void partial_record(std::string_view, const PartialRecord&);
};
struct NamesPartialRecords : PlainPrinter {
  static constexpr NoteHooks hooks{.partial_records = true};
  void partial_record(std::string_view, const PartialRecord&);
};
struct NamesReadErrors : PlainPrinter {
  static constexpr NoteHooks hooks{.read_errors = true};
  void read_error(const DataFile&);
};
struct HasReadErrorButDoesNotName : PlainPrinter {
  static constexpr NoteHooks hooks{};
  void read_error(const DataFile&);
};
static_assert(NotePrinter<NamesAndHasUnreached>);
static_assert(NotePrinter<NamesReadErrors>);
static_assert(!NotePrinter<HasReadErrorButDoesNotName>);
static_assert(NotePrinter<NamesPartialRecords>);
static_assert(!NotePrinter<NamesButMisspells>);
static_assert(!NotePrinter<HasButDoesNotName>);
static_assert(!NotePrinter<PlainPrinter>, "a printer names its hooks, even none");

} // namespace
} // namespace zudezuv
