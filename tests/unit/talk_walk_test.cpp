/*
 * Checks what walk_talk_room reports to a printer, and which printer types TalkPrinter accepts.
 * The run-time test writes a room into a temporary directory, walks it with a printer that turns
 * each call into one short text, and compares the whole list, so a missing, extra or reordered
 * call fails. The printer types after it are judged at compile time by static_assert alone.
 */
#include "fixture/fixture.h"
#include "fixture/talk_fixture.h"
#include "kinds/format_table.h"
#include "talk/talk_walk.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zudezuv::talk {
namespace {

// Notes what the walk tells it, as short texts in order.
struct EventPrinter {
  // Names no optional hook, but has to be declared: TalkPrinter refuses a type without it.
  static constexpr TalkHooks hooks{};

  std::vector<std::string> events{};

  bool stopped() const { return false; }
  void data_set(const TalkDataSet& room) {
    // Each file gives its name and "+", or "-" when its facts are null, and the line count ends
    // the text, as in "line_file+ user_file- -1".
    std::string files;
    for (const DataFile& file : room.files)
      files += std::string(file.name) + (file.facts == nullptr ? "-" : "+") + " ";
    events.push_back(files + std::to_string(room.line_count));
  }
  // Each mark keeps its position, so mark_s with mark_l gives "S-L" and mark_k alone "-K-".
  void user(const TalkUserRecord& user, const TalkUserPlace& place) {
    events.push_back("user " + std::to_string(place.index) + " #" +
                     std::to_string(place.record_number) + " " + (user.marks.s ? "S" : "-") +
                     (user.marks.k ? "K" : "-") + (user.marks.l ? "L" : "-"));
  }
  void users_end(std::int64_t count) { events.push_back("users " + std::to_string(count)); }
  void lines_begin() { events.push_back("lines"); }
  void line(const TalkLineRecord& line, std::int64_t record_number) {
    events.push_back("line #" + std::to_string(record_number) + " " +
                     std::string(line.line_text.text()));
  }
};

std::vector<std::string> walked(const std::string& dir) {
  EventPrinter printer;
  walk_talk_room(make_data_set(DataSetKind::talk, "1", dir), printer);
  return printer.events;
}

// Users are told with their place in the list and in the file, lines with
// their record number; the user file is not opened when the room has no
// header.
TEST(TalkWalk, HandsOverRecordNumbersMarksAndCounts) {
  fixture::TempDir dir;
  const fixture::Moment when{2000, 1, 2, 3, 4, 6};
  const fixture::TalkLine lines[] = {{"A", when, "one"}, {"B", when, "two"}};
  const fixture::TalkUser users[] = {{"U1", "x", fixture::mark_s | fixture::mark_l},
                                     {"U2", "y", fixture::mark_k}};
  fixture::write_talk_room(dir.path, "1", fixture::talk_line_file("T", lines),
                           fixture::talk_user_file("L", users));
  EXPECT_EQ(walked(dir.dir()),
            (std::vector<std::string>{"line_file+ user_file+ 2", "user 0 #1 S-L", "user 1 #2 -K-",
                                      "users 2", "lines", "line #1 one", "line #2 two"}));

  // An empty line file has no header: the line count is -1, the user file has no facts although it
  // was written, and no user or line event follows.
  fixture::write_talk_room(dir.path, "1", "", fixture::talk_user_file("L", users));
  EXPECT_EQ(walked(dir.dir()), std::vector<std::string>{"line_file+ user_file- -1"});
}

// The walk takes a printer only with exactly the optional hooks it names.
struct PlainPrinter {
  // Declarations suffice, as nothing calls these methods.
  bool stopped() const;
  void data_set(const TalkDataSet&);
  void user(const TalkUserRecord&, const TalkUserPlace&);
  void users_end(std::int64_t);
  void lines_begin();
  void line(const TalkLineRecord&, std::int64_t);
};
struct NamesPartialRecords : PlainPrinter {
  static constexpr TalkHooks hooks{.partial_records = true};
  void partial_record(std::string_view, const PartialRecord&);
};
struct HasButDoesNotName : PlainPrinter {
  static constexpr TalkHooks hooks{};
  void partial_record(std::string_view, const PartialRecord&);
};
struct NamesButLacks : PlainPrinter {
  static constexpr TalkHooks hooks{.partial_records = true};
};
static_assert(TalkPrinter<NamesPartialRecords>);
static_assert(!TalkPrinter<HasButDoesNotName>);
static_assert(!TalkPrinter<NamesButLacks>);
// NamesPartialRecords inherits these same methods and passes, so what fails here is the lack of
// `hooks`.
static_assert(!TalkPrinter<PlainPrinter>, "a printer names its hooks, even none");

} // namespace
} // namespace zudezuv::talk
