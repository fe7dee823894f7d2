// /TA and /TI run as the built tool on talk rooms written by the fixture,
// compared byte for byte, CR LF line ends included.
#include "e2e/expected_text.h"
#include "e2e/run_tool.h"
#include "fixture/talk_fixture.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace zudezuv::e2e {
namespace {

using fixture::Record;
using fixture::TalkLine;
using fixture::TalkUser;
using fixture::TempDir;

// `n` must not be negative, since the cast would turn it into a huge length.
std::string sp(int n) {
  return std::string(static_cast<std::size_t>(n), ' ');
}

const std::string users_line = cp932("-- この部屋にはつぎの人たちがいます --") + "\r\n";

// The last field holds the mark bits: 0x01 is S, 0x04 is L and 0x02 is K. The bits do not follow
// the printed order, so 0x05 gives "SL " and 0x03 gives "S K".
const TalkUser alice{"alice", "Alice", 0x07};
const TalkUser bob{"bob", "Bob", 0x00};
const TalkUser carol{"carol", "Carol", 0x05};
// Their entries, 35 columns each: ID to 8, four spaces, the bracketed name
// and its fill to 18, two spaces, the S, L and K marks.
const std::string alice_entry = "alice" + sp(7) + "[Alice]" + sp(13) + "SLK";
// No bit is set, yet the three mark columns are still printed as spaces, which keeps the entry at
// 35 columns.
const std::string bob_entry = "bob" + sp(9) + "[Bob]" + sp(15) + sp(3);
const std::string carol_entry = "carol" + sp(7) + "[Carol]" + sp(13) + "SL ";

// A time that never shows in an expected text: one test writes other bytes over it, the other runs
// only /TI, which prints no times.
const fixture::Moment noon{2000, 1, 1, 12, 0, 0};

const std::vector<TalkLine> two_lines = {
    {"alice", {2000, 10, 18, 15, 17, 56}, "Hello"},
    {"bob", {2000, 10, 18, 15, 18, 2}, "Hi, Alice"},
};
// The speaker is filled to 8 columns and followed by one space, so "alice" has four spaces after
// it and "bob" six. Date, time and speaker make a prefix of 29 bytes.
const std::string two_lines_ta = "2000/10/18 15:17:56 alice    Hello\r\n"
                                 "2000/10/18 15:18:02 bob      Hi, Alice\r\n";
const std::string two_lines_ti = "Hello\r\nHi, Alice\r\n";

// The label is filled to 6 columns and followed by a space. This text holds only for the defaults
// of `line_file` and `user_file`: title "Lobby", two lines, label "lab".
const std::string lobby_heading = "Room [1] : lab    ; Title \"Lobby\" (2 lines.)\r\n";

std::string line_file(const std::vector<TalkLine>& lines = two_lines) {
  return fixture::talk_line_file("Lobby", lines);
}

std::string user_file(const std::vector<TalkUser>& users, std::string_view label = "lab") {
  return fixture::talk_user_file(label, users);
}

// Each call starts a new process, so comparing /TA with /TI takes two runs over the same files.
// The room is passed as text because its spelling matters.
ToolRun talk(const std::string& sw, const TempDir& dir, const std::string& room = "1") {
  return run_zudezuv({sw, room, dir.dir()});
}

// An entry in an odd place is followed by four spaces, one in an even place by a line end. The
// count comes next, right-aligned in 5 columns. So three users end with carol, four spaces and "
// 3 Users." on one line, while two users leave the count on a line of its own.
TEST(TalkRoom, UsersStandTwoToALineThenTheirCount) {
  struct Case {
    std::vector<TalkUser> users;
    std::string list;
  } cases[] = {
      {{}, "    0 Users.\r\n"},
      {{alice}, alice_entry + sp(4) + "    1 Users.\r\n"},
      {{alice, bob}, alice_entry + sp(4) + bob_entry + "\r\n" + "    2 Users.\r\n"},
      {{alice, bob, carol},
       alice_entry + sp(4) + bob_entry + "\r\n" + carol_entry + sp(4) + "    3 Users.\r\n"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    fixture::write_talk_room(dir.path, "1", line_file(), user_file(c.users));
    // The last line end here makes the blank line that parts the users from the spoken lines.
    const std::string head = lobby_heading + users_line + c.list + "\r\n";
    ToolRun ta = talk("/TA", dir);
    EXPECT_EQ(ta.out, head + two_lines_ta) << c.users.size() << " users";
    EXPECT_EQ(ta.err, "");
    EXPECT_EQ(ta.status, 0);
    EXPECT_EQ(talk("/TI", dir).out, head + two_lines_ti) << c.users.size() << " users";
  }
}

// One user's entry, as the one entry of the list: four spaces and the count
// follow it on its line.
TEST(TalkRoom, UserEntryColumnsNameFillAndMarks) {
  // Sixteen bytes fill the name's slot, so only the two spaces follow the bracket. Shorter names
  // add 16 less their count: "N" gets 15 + 2.
  const std::string name16 = "ABCDEFGHIJKLMNOP";
  struct Case {
    const char* what;
    // A raw record lets a case set a count that disagrees with the bytes. A count of 20 is cut to
    // the slot's 16. A count of 5 over "ab", NUL, "cd" prints "[ab]" but fills by 16 - 5 = 11, so
    // that entry comes out three columns short.
    Record user;
    std::string entry;
  } cases[] = {
      {"16-byte name has no fill", fixture::talk_user("id", name16, 0x07),
       "id" + sp(10) + "[" + name16 + "]" + sp(2) + "SLK"},
      {"empty name", fixture::talk_user("id", "", 0x07), "id" + sp(10) + "[]" + sp(16 + 2) + "SLK"},
      {"count above 16: the slot, no fill", fixture::talk_user("id", "", 0).counted(13, name16, 20),
       "id" + sp(10) + "[" + name16 + "]" + sp(2) + sp(3)},
      {"NUL in the name keeps its count's fill",
       fixture::talk_user("id", std::string("ab\0cd", 5), 0),
       "id" + sp(10) + "[ab]" + sp(11 + 2) + sp(3)},
      {"Shift-JIS name", fixture::talk_user("taro", "\x91\xbe\x98\x59", 0),
       "taro" + sp(8) + "[\x91\xbe\x98\x59]" + sp(12 + 2) + sp(3)},
      {"8-byte ID", fixture::talk_user("abcdefgh", "N", 0),
       "abcdefgh" + sp(4) + "[N]" + sp(15 + 2) + sp(3)},
      {"12-byte ID shifts the rest", fixture::talk_user("abcdefghijkl", "N", 0),
       "abcdefghijkl" + sp(4) + "[N]" + sp(15 + 2) + sp(3)},
      {"0x05: S and L", fixture::talk_user("id", "N", 0x05),
       "id" + sp(10) + "[N]" + sp(17) + "SL "},
      {"0x03: S and K", fixture::talk_user("id", "N", 0x03),
       "id" + sp(10) + "[N]" + sp(17) + "S K"},
      {"0x02: K alone", fixture::talk_user("id", "N", 0x02),
       "id" + sp(10) + "[N]" + sp(17) + "  K"},
      {"0x04: L alone", fixture::talk_user("id", "N", 0x04),
       "id" + sp(10) + "[N]" + sp(17) + " L "},
      {"0xF8: no mark", fixture::talk_user("id", "N", 0xF8),
       "id" + sp(10) + "[N]" + sp(17) + sp(3)},
  };
  for (const Case& c : cases) {
    TempDir dir;
    // The file is joined by hand because `user_file` takes `TalkUser` values, which cannot carry
    // the odd counts of these records.
    fixture::write_talk_room(dir.path, "1", line_file(),
                             fixture::join({fixture::talk_user_header("lab"), c.user}));
    EXPECT_EQ(talk("/TI", dir).out,
              lobby_heading + users_line + c.entry + sp(4) + "    1 Users.\r\n\r\n" + two_lines_ti)
        << c.what;
  }
}

// The date and time are two little-endian words in the DOS format, printed without a range check.
// Bytes 3C 7A give 0x7A3C: hour 15, minute 17, second 28 * 2 = 56. Bytes 52 29 give 0x2952: year
// 1980 + 20, month 10, day 18. All bits set therefore print as 2107/15/31 31:63:62.
TEST(TalkRoom, LinePrefixIsDateTimeAndSpeaker) {
  // Writes `words` over the four time bytes at offset 9, behind the speaker's count byte and
  // 8-byte slot. Words of zeros must come as a sized string, because a literal would end at its
  // first NUL and leave nothing to write.
  auto with_words = [](std::string_view speaker, std::string_view words) {
    return fixture::talk_line(speaker, noon, "text").raw(9, words);
  };
  struct Case {
    const char* what;
    Record line;
    std::string printed;
  } cases[] = {
      {"bytes 3C 7A 52 29", with_words("abc", "\x3C\x7A\x52\x29"),
       "2000/10/18 15:17:56 abc      text"},
      {"zero words", with_words("abc", std::string(4, '\0')), "1980/00/00 00:00:00 abc      text"},
      {"largest fields", with_words("abc", "\xFF\xFF\xFF\xFF"),
       "2107/15/31 31:63:62 abc      text"},
      {"8-byte speaker", with_words("abcdefgh", "\x3C\x7A\x52\x29"),
       "2000/10/18 15:17:56 abcdefgh text"},
      {"empty speaker", with_words("", "\x3C\x7A\x52\x29"),
       "2000/10/18 15:17:56 " + sp(8) + " text"},
      {"speaker count above 8", with_words("", "\x3C\x7A\x52\x29").counted(0, "abcdefgh", 12),
       "2000/10/18 15:17:56 abcdefgh text"},
      {"NUL in the speaker", with_words(std::string("ab\0c", 4), "\x3C\x7A\x52\x29"),
       "2000/10/18 15:17:56 ab       text"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    fixture::write_talk_room(
        dir.path, "1", fixture::join({fixture::talk_room_header("Lobby"), c.line}), user_file({}));
    // The count's wording does not change for one: it stays "1 lines." just as the list says "1
    // Users."
    const std::string head =
        "Room [1] : lab    ; Title \"Lobby\" (1 lines.)\r\n" + users_line + "    0 Users.\r\n\r\n";
    EXPECT_EQ(talk("/TA", dir).out, head + c.printed + "\r\n") << c.what;
    // /TI must give the same text for each case, whatever the speaker and time bytes hold.
    EXPECT_EQ(talk("/TI", dir).out, head + "text\r\n") << c.what;
  }
}

// The text ends at its count, at the 80-byte slot or at a NUL, whichever comes first. A lone LF
// gains a CR and a lone CR passes unchanged, so "a\rb\nc" comes out as "a\rb\r\nc".
TEST(TalkRoom, LineTextPassesThroughToItsNulOrSlot) {
  const std::string x80(80, 'x');
  struct Case {
    const char* what;
    Record line;
    std::string printed;
  } cases[] = {
      {"Shift-JIS", fixture::talk_line("a", noon, "\x82\xb1\x82\xf1\x82\xce\x82\xf1\x82\xcd"),
       "\x82\xb1\x82\xf1\x82\xce\x82\xf1\x82\xcd"},
      {"lone CR and LF", fixture::talk_line("a", noon, "a\rb\nc"), "a\rb\r\nc"},
      {"empty", fixture::talk_line("a", noon, ""), ""},
      {"80 bytes", fixture::talk_line("a", noon, x80), x80},
      {"count above 80", fixture::talk_line("a", noon, x80).u8(13, 255), x80},
      {"NUL", fixture::talk_line("a", noon, std::string("ab\0cd", 5)), "ab"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    // Without a user file the heading and list are left out, so the expected output is just a
    // blank line and the text. The room header must still be there, or nothing would be printed.
    dir.write("R1.IDX", fixture::join({fixture::talk_room_header("T"), c.line}));
    EXPECT_EQ(talk("/TI", dir).out, "\r\n" + c.printed + "\r\n") << c.what;
  }
}

// The label's slot is 7 bytes but its fill reaches only 6 columns, so a 7-byte label moves the
// semicolon one column to the right. Counts past a slot are cut to it: 30 to 7 for the label, 200
// to 80 for the title.
TEST(TalkRoom, HeadingShowsRoomLabelTitleAndLineCount) {
  // Forty times the double-byte character 0x82 0xA0 fill the title's slot.
  std::string wide_title;
  for (int i = 0; i < 40; ++i)
    wide_title += "\x82\xa0";
  struct Case {
    const char* what;
    std::string room;
    Record label;
    Record title;
    std::string heading;
  } cases[] = {
      {"empty label", "1", fixture::talk_user_header(""), fixture::talk_room_header("Lobby"),
       "Room [1] :        ; Title \"Lobby\" (2 lines.)"},
      {"7-byte label", "1", fixture::talk_user_header("abcdefg"),
       fixture::talk_room_header("Lobby"), "Room [1] : abcdefg ; Title \"Lobby\" (2 lines.)"},
      {"label count above 7", "1", fixture::talk_user_header("abcdefg").u8(0, 30),
       fixture::talk_room_header("Lobby"), "Room [1] : abcdefg ; Title \"Lobby\" (2 lines.)"},
      {"6-byte label", "1", fixture::talk_user_header("abcdef"), fixture::talk_room_header("Lobby"),
       "Room [1] : abcdef ; Title \"Lobby\" (2 lines.)"},
      {"Shift-JIS title filling its slot", "1", fixture::talk_user_header("lab"),
       fixture::talk_room_header(wide_title),
       "Room [1] : lab    ; Title \"" + wide_title + "\" (2 lines.)"},
      {"title count above 80", "1", fixture::talk_user_header("lab"),
       fixture::talk_room_header(std::string(80, 't')).u8(13, 200),
       "Room [1] : lab    ; Title \"" + std::string(80, 't') + "\" (2 lines.)"},
      {"NUL in the title", "1", fixture::talk_user_header("lab"),
       fixture::talk_room_header(std::string("Lob\0by", 6)),
       "Room [1] : lab    ; Title \"Lob\" (2 lines.)"},
      {"room as typed", "007", fixture::talk_user_header("lab"), fixture::talk_room_header("Lobby"),
       "Room [007] : lab    ; Title \"Lobby\" (2 lines.)"},
  };

  for (const Case& c : cases) {
    TempDir dir;
    std::string lines = line_file();
    // The room header is as long as a line record and stands first, so swapping that many bytes
    // changes the title and leaves both spoken lines in place.
    lines.replace(0, fixture::talk_line_size, c.title.bytes);
    // The label record alone is a whole user file with no users, hence the count of 0.
    fixture::write_talk_room(dir.path, c.room, lines, c.label.bytes);
    EXPECT_EQ(talk("/TI", dir, c.room).out,
              c.heading + "\r\n" + users_line + "    0 Users.\r\n\r\n" + two_lines_ti)
        << c.what;
  }
}

// "07" and "7" are two rooms in one directory. They differ in title, label, users and lines, so
// reading either file of the wrong room would show.
TEST(TalkRoom, RoomNumberIsUsedAsTyped) {
  TempDir dir;
  fixture::write_talk_room(dir.path, "07", line_file(), user_file({alice}));
  fixture::write_talk_room(dir.path, "7", fixture::talk_line_file("Seven", {}),
                           user_file({bob}, "seven"));
  ToolRun run = talk("/TA", dir, "07");
  EXPECT_EQ(run.out, "Room [07] : lab    ; Title \"Lobby\" (2 lines.)\r\n" + users_line +
                         alice_entry + sp(4) + "    1 Users.\r\n\r\n" + two_lines_ta);
  EXPECT_EQ(talk("/TA", dir, "7").out, "Room [7] : seven  ; Title \"Seven\" (0 lines.)\r\n" +
                                           users_line + bob_entry + sp(4) + "    1 Users.\r\n\r\n");
}

// A trailing fragment shorter than a record is no record: it is neither
// counted nor printed, in either file.
TEST(TalkRoom, PartialLastRecordsAreIgnored) {
  TempDir dir;
  // Starting from `two_lines` keeps `lobby_heading` and `two_lines_ta` valid as the expected text
  // once the third line is cut short.
  std::vector<TalkLine> three = two_lines;
  three.push_back({"carol", {2000, 10, 18, 15, 19, 0}, "Third"});
  std::string lines = line_file(three);
  lines.resize(lines.size() - 1); // the third line loses its last byte
  std::string users = user_file({alice, bob, carol});
  // The cut reaches into carol's record but leaves bob's whole, so two users remain.
  users.resize(users.size() - 30);
  fixture::write_talk_room(dir.path, "1", lines, users);
  EXPECT_EQ(talk("/TA", dir).out, lobby_heading + users_line + alice_entry + sp(4) + bob_entry +
                                      "\r\n    2 Users.\r\n\r\n" + two_lines_ta);
}

TEST(TalkRoom, WithoutAUserFileOnlyTheBlankLineAndTheLinesArePrinted) {
  // `write` tells a missing file from an empty one, since both rows hold an empty string.
  struct Case {
    const char* what;
    std::string user_file; // empty: no file
    bool write;
  } cases[] = {
      {"missing", "", false},
      {"empty", "", true},
      {"shorter than its header", std::string(30, 'x'), true},
  };
  for (const Case& c : cases) {
    // A new directory for each case, so no user file is left over from the case before.
    TempDir dir;
    dir.write("R1.IDX", line_file());
    if (c.write)
      dir.write("R1.USR", c.user_file);
    EXPECT_EQ(talk("/TA", dir).out, "\r\n" + two_lines_ta) << c.what;
    EXPECT_EQ(talk("/TI", dir).out, "\r\n" + two_lines_ti) << c.what;
  }
}

// The users are there in each case, yet without a room header not even they are listed. A missing
// line file is an error with status 3; one that is empty or too short for the header gives no
// message and status 0.
TEST(TalkRoom, WithoutARoomHeaderNothingAtAllIsPrinted) {
  struct Case {
    const char* what;
    std::string line_file;
    bool write;
  } cases[] = {
      {"missing", "", false},
      {"empty", "", true},
      {"93 bytes", line_file().substr(0, 93), true},
  };
  for (const Case& c : cases) {
    TempDir dir;
    dir.write("R1.USR", user_file({alice, bob}));
    if (c.write)
      dir.write("R1.IDX", c.line_file);
    for (const char* sw : {"/TA", "/TI"}) {
      ToolRun run = talk(sw, dir);
      EXPECT_EQ(run.out, "") << c.what << " " << sw;
      EXPECT_EQ(run.err, c.write ? "" : not_found({dir.dir() + "R1.IDX"})) << c.what << " " << sw;
      EXPECT_EQ(run.status, c.write ? 0 : 3) << c.what << " " << sw;
    }
  }
  TempDir dir;
  dir.write("R1.IDX", line_file());
  std::filesystem::create_directory(dir.path / "R1.USR"); // a directory reads as no file
  EXPECT_EQ(talk("/TI", dir).out, "\r\n" + two_lines_ti);
}

// With no spoken lines there are no prefixes to differ in, so both switches print the same bytes,
// ending with the blank line.
TEST(TalkRoom, HeaderOnlyFiles) {
  TempDir dir;
  fixture::write_talk_room(dir.path, "1", fixture::talk_line_file("Lobby", {}), user_file({}));
  const std::string expected =
      "Room [1] : lab    ; Title \"Lobby\" (0 lines.)\r\n" + users_line + "    0 Users.\r\n\r\n";
  EXPECT_EQ(talk("/TA", dir).out, expected);
  EXPECT_EQ(talk("/TI", dir).out, expected);
}

// /TI prints what /TA prints with the 29-byte prefix of every spoken line
// taken away, and nothing else differs.
TEST(TalkRoom, TiIsTaLessThePrefixes) {
  TempDir dir;
  std::vector<TalkLine> lines;
  const char* speakers[] = {"a", "abcdefgh", "sysop", ""};
  // Four speakers and a text left empty every fifth time pair up in all ways within 20 lines, so
  // each speaker, the empty one included, also meets an empty text.
  for (int i = 0; i < 40; ++i)
    lines.push_back(
        {speakers[i % 4], {1999, 12, 31, 23, i, i % 60}, i % 5 == 0 ? "" : "line text"});
  fixture::write_talk_room(dir.path, "1", line_file(lines), user_file({alice, bob, carol}));
  const std::string ta = talk("/TA", dir).out;
  const std::string blank = "Users.\r\n\r\n";
  // Offset of the first spoken line, just past the blank line that follows the count.
  const std::size_t body = ta.find(blank) + blank.size();
  std::string stripped = ta.substr(0, body);
  std::size_t at = body;
  int count = 0;
  while (at < ta.size()) {
    // `end` is past the line's CR LF, so the piece kept below includes it. An empty text leaves
    // only those two bytes.
    std::size_t end = ta.find("\r\n", at) + 2;
    stripped += ta.substr(at + 29, end - at - 29);
    at = end;
    ++count;
  }
  // Shows that the loop did cut 40 prefixes; with no lines in either output the comparison below
  // would pass without testing anything.
  EXPECT_EQ(count, 40);
  EXPECT_EQ(talk("/TI", dir).out, stripped);
}

// Both counts lie above 32767, the largest signed 16-bit value: 40000 would wrap to -25536 and
// 32769 to -32767.
TEST(TalkRoom, CountsDoNotWrapAt16Bits) {
  TempDir dir;
  std::string lines = fixture::talk_room_header("Big").bytes;
  const Record line = fixture::talk_line("a", {2000, 1, 1, 0, 0, 0}, "x");
  for (int i = 0; i < 40000; ++i)
    lines += line.bytes;
  std::string users = fixture::talk_user_header("lab").bytes;
  const Record user = fixture::talk_user("u", "", 0);
  for (int i = 0; i < 32769; ++i)
    users += user.bytes;
  fixture::write_talk_room(dir.path, "1", lines, users);
  const std::string out = talk("/TI", dir).out;
  EXPECT_EQ(out.substr(0, out.find("\r\n")), "Room [1] : lab    ; Title \"Big\" (40000 lines.)");
  // 32769 is odd, so the last user shares the line with the count and is followed by four spaces.
  // The count's five digits fill its columns, so no further spaces come between.
  const std::string last_user = "u" + sp(11) + "[]" + sp(18) + sp(3) + sp(4);
  const std::string tail = last_user + "32769 Users.\r\n\r\n";
  const std::size_t body = out.find(tail);
  // Has to stop the test here, as the sum below means nothing without a found position.
  ASSERT_NE(body, std::string::npos);
  // Each spoken line is "x", CR and LF, 3 bytes, so 120000 bytes must follow the blank line.
  EXPECT_EQ(out.size() - (body + tail.size()), 40000u * 3);
}

// The directory and the room are joined whole, however long.
TEST(TalkRoom, LongDirectoryAndRoomAreUsedWhole) {
  TempDir dir;
  // Each name stays within the usual limit of 255 bytes: 200 for the directories, and 245 for "R",
  // 240 digits and ".IDX". Only the joined path is long, over 640 bytes.
  const std::string deep = std::string(200, 'd') + "/" + std::string(200, 'e') + "/";
  const std::string room(240, '9');
  fixture::write_talk_room(dir.path / deep, room, line_file(), user_file({}));
  ToolRun run = run_zudezuv({"/TI", room, dir.dir() + deep});
  EXPECT_EQ(run.out, "Room [" + room + "] : lab    ; Title \"Lobby\" (2 lines.)\r\n" + users_line +
                         "    0 Users.\r\n\r\n" + two_lines_ti);
}

TEST(TalkRoom, ARelativeDirectoryIsTakenFromTheWorkingDirectory) {
  TempDir dir;
  fixture::write_talk_room(dir.path / "TALK", "1", line_file(), user_file({alice}));
  // Calls `run_zudezuv` itself because `talk` passes the full directory and sets no `cwd`.
  ToolRun run = run_zudezuv({"/TA", "1", "TALK/"}, {.cwd = dir.dir()});
  EXPECT_EQ(run.out, lobby_heading + users_line + alice_entry + sp(4) + "    1 Users.\r\n\r\n" +
                         two_lines_ta);
}

} // namespace
} // namespace zudezuv::e2e
