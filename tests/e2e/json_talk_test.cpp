/*
 * Builds a small talk room on disk, runs the JSON export over it and compares the parsed objects
 * with literal expectations. Each test makes its own Room from the shared user and line tables, so
 * one test can delete or rewrite files without touching another's. One test holds the export
 * against the plain listing of the same room, and the last removes the two files in turn to see
 * which objects and header values survive.
 */
#include "e2e/json_lines.h"
#include "fixture/fixture.h"
#include "fixture/talk_fixture.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zudezuv::e2e {
namespace {

using fixture::TalkLine;
using fixture::TalkUser;

const std::string title = cp932("夜の雑談");
const std::string label = cp932("雑談");
// The user and line tables below hold views, so these strings must be defined before them and live
// as long as they do; a temporary in their place would leave the views dangling.
const std::string sysop_name = cp932("管理人");
const std::string hello = cp932("こんにちは");

// The three marks are the low bits of the flag byte: all of them give 7, the second user's two
// give 5, and 0xF8 (248) sets none, so its marks are false while the number is kept. The second
// name has a NUL inside, hence the explicit length of 4. The third ID and name are 12 and 16 bytes
// long.
const std::vector<TalkUser> users = {
    {"sysop", sysop_name, fixture::mark_s | fixture::mark_k | fixture::mark_l},
    {"bob", std::string_view("bo\0b", 4), fixture::mark_s | fixture::mark_l},
    {"abcdefghijkl", "0123456789ABCDEF", 0xF8},
};

// Bytes 9 to 12 of the first line are 3C 7A 52 29; the second line's date
// and time are out of range.
const std::vector<TalkLine> lines = {
    {"abc", {2000, 10, 18, 15, 17, 56}, hello},
    {"sysop", {1980, 0, 0, 24, 0, 0}, "bad \x80"},
};

// Room 07 with both files, a partial record at the end of each.
struct Room {
  fixture::TempDir root;

  Room() {
    // The 7 extra bytes are too few for a record of either file (94 bytes in the line file, 31 in
    // the user file), so they must come out as partial records and not as another line or user.
    fixture::write_talk_room(root.path, "07", fixture::talk_line_file(title, lines) + "partial",
                             fixture::talk_user_file(label, users) + "partial");
  }

  std::vector<std::string> args(const std::string& switch_word) const {
    return {switch_word, "07", root.dir()};
  }
};

TEST(JsonTalk, TheDataSetThenEveryUserAndLine) {
  Room room;
  const std::vector<json> objects = json_export(room.args("/TA"));
  // One data set, three users, two lines and two partial records.
  ASSERT_EQ(objects.size(), 8u);
  // The brace lists become JSON objects because each element is a pair that begins with a string.
  // The sizes are taken from disk and include the partial tails: 3 * 94 + 7 = 289 and 4 * 31 + 7 =
  // 131, the header counting as one record in each file.
  const json data_set = {
      {"record", "data_set"},
      {"kind", "talk"},
      {"room", "07"},
      {"talk_dir", room.root.dir()},
      {"files",
       {{"line_file", room.root.dir() + "R07.IDX"}, {"user_file", room.root.dir() + "R07.USR"}}},
      {"file_status",
       {{"line_file",
         {{"path", room.root.dir() + "R07.IDX"},
          {"opened", true},
          {"size", std::filesystem::file_size(room.root.path / "R07.IDX")}}},
        {"user_file",
         {{"path", room.root.dir() + "R07.USR"},
          {"opened", true},
          {"size", std::filesystem::file_size(room.root.path / "R07.USR")}}}}},
      {"room_title", "夜の雑談"},
      {"line_count", 2},
      {"room_label", "雑談"},
      {"format_version", 4},
      {"tool_version", ZUDEZUV_VERSION},
  };
  EXPECT_EQ(objects[0], data_set);
  EXPECT_EQ(objects[1], json::parse(R"({
    "record": "user", "record_number": 1, "user_id": "sysop", "user_name": "管理人",
    "user_name_count": 6, "user_flags": 7, "mark_s": true, "mark_k": true, "mark_l": true})"));
  // The name ends at its NUL as text, while the bytes field carries all 4 stored bytes.
  EXPECT_EQ(objects[2], json::parse(R"({
    "record": "user", "record_number": 2, "user_id": "bob", "user_name": "bo",
    "user_name_bytes": "626f0062", "user_name_count": 4, "user_flags": 5,
    "mark_s": true, "mark_k": false, "mark_l": true})"));
  EXPECT_EQ(objects[3], json::parse(R"({
    "record": "user", "record_number": 3, "user_id": "abcdefghijkl",
    "user_name": "0123456789ABCDEF", "user_name_count": 16, "user_flags": 248,
    "mark_s": false, "mark_k": false, "mark_l": false})"));
  EXPECT_EQ(objects[4], json::parse(R"({
    "record": "line", "record_number": 1, "speaker_id": "abc",
    "line_time": {"iso": "15:17:56", "hours": 15, "minutes": 17, "seconds": 56},
    "line_date": {"iso": "2000-10-18", "year": 2000, "month": 10, "day": 18},
    "line_datetime": "2000-10-18T15:17:56", "line_text": "こんにちは"})"));
  EXPECT_EQ(objects[5], json::parse(R"({
    "record": "line", "record_number": 2, "speaker_id": "sysop",
    "line_time": {"iso": null, "hours": 24, "minutes": 0, "seconds": 0},
    "line_date": {"iso": null, "year": 1980, "month": 0, "day": 0},
    "line_datetime": null, "line_text": "bad \uFFFD", "line_text_bytes": "6261642080"})"));
  // The partial last record of each file closes the export, line file first.
  EXPECT_EQ(objects[6], json::parse(R"({"record": "partial", "file": "line_file",
    "offset": 282, "bytes": "7061727469616c"})"));
  EXPECT_EQ(objects[7], json::parse(R"({"record": "partial", "file": "user_file",
    "offset": 124, "bytes": "7061727469616c"})"));
}

TEST(JsonTalk, TiIsTheSameExportAsTa) {
  Room room;
  // Raw output is compared, so the order of the objects and their formatting must match too.
  EXPECT_EQ(run_zudezuv_json(room.args("/TI")).out, run_zudezuv_json(room.args("/TA")).out);
}

// As many users and lines as the listing shows: its count of users, and the
// lines after its blank line.
TEST(JsonTalk, SameUsersAndLinesAsTheListing) {
  Room room;
  const std::vector<json> objects = json_export(room.args("/TA"));
  const std::vector<std::string> listing = listing_lines(room.args("/TI"));
  const auto blank = std::find(listing.begin(), listing.end(), "");
  ASSERT_NE(blank, listing.end());
  const std::vector<std::string> spoken(blank + 1, listing.end());
  std::vector<std::string> exported; // each line's text as the host stored it
  for (const json& line : records_of(objects, "line")) {
    if (!line.contains("line_text_bytes")) {
      exported.push_back(cp932(line["line_text"].get<std::string>()));
      continue;
    }
    // The text was not reversible (here it ends in 0x80), so the stored bytes are rebuilt from hex
    // pairs: "80" becomes 128 and then the one byte. Encoding the U+FFFD of line_text could not
    // give that byte back.
    const std::string hex = line["line_text_bytes"];
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
      bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    exported.push_back(bytes);
  }
  EXPECT_EQ(exported, spoken);
  const std::string& count_line = *(blank - 1);
  // The count is a field of five characters followed by seven more at the end of the line, so it
  // starts 12 from the end; stoi skips the padding.
  EXPECT_EQ(std::stoi(count_line.substr(count_line.size() - 12, 5)),
            static_cast<int>(records_of(objects, "user").size()))
      << count_line;
}

TEST(JsonTalk, MissingFiles) {
  Room room;
  const std::string line_file = room.root.dir() + "R07.IDX";
  const std::string user_file = room.root.dir() + "R07.USR";
  std::filesystem::remove(user_file);
  std::vector<json> objects = json_export(room.args("/TA"), {}, {user_file});
  ASSERT_EQ(objects.size(), 4u) << "the data set, the lines and the line file's partial record";
  EXPECT_EQ(objects[0]["file_status"]["user_file"],
            json({{"path", user_file}, {"opened", false}, {"error", "No such file or directory"}}));
  // The label comes from the user file's header, while the title and line count come from the line
  // file and stay.
  EXPECT_TRUE(objects[0]["room_label"].is_null());
  EXPECT_EQ(objects[0]["line_count"], 2);
  EXPECT_EQ(records_of(objects, "line").size(), 2u);

  std::filesystem::remove(room.root.path / "R07.IDX");
  // The user file is put back so that its null status below can only come from the missing line
  // file, not from its own absence. Its three users are not exported either.
  room.root.write("R07.USR", fixture::talk_user_file(label, users));
  objects = json_export(room.args("/TA"), {}, {line_file});
  ASSERT_EQ(objects.size(), 1u) << "no room header: nothing but the data set";
  EXPECT_TRUE(objects[0]["file_status"]["user_file"].is_null()) << "not opened without a header";
  EXPECT_TRUE(objects[0]["room_title"].is_null());
  EXPECT_TRUE(objects[0]["line_count"].is_null());
  EXPECT_TRUE(objects[0]["room_label"].is_null());
}

} // namespace
} // namespace zudezuv::e2e
