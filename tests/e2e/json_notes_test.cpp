#include "e2e/json_lines.h"
#include "fixture/fixture.h"
#include "fixture/notes_fixture.h"

#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <vector>

namespace zudezuv::e2e {
namespace {

using fixture::Note;
using fixture::NoteFields;

// A note file set N: a thread of a base note, a response and a note of a
// third kind whose link leads back to the response (the thread ends there);
// a base-note entry that points past the note index; and a last thread whose
// text the note text file holds only in part. Its texts are in code page 932
// and some of its bytes are not.
struct Board {
  fixture::TempDir root;

  Board() {
    const std::vector<Note> notes = {
        {{.title = cp932("日本語の題"),
          .year = 1996,
          .month = 2,
          .day = 29,
          .hours = 13,
          .minutes = 5,
          .seconds = 58,
          .author_id = "KIV00012",
          .author_name = cp932("山田"),
          .kind = "Bas",
          .response_count = 2,
          .next_record = 1,
          .note_number = 0,
          .deleted = 0x02, // bit 0 alone counts
          .closed = 0x01,
          .author_write_only = 0x03},
         cp932("一行目\r\nline 2\r\n")},
        {{.title = "Re:\x81", // a lead byte that the field ends on
          .year = 1997,
          .month = 13,
          .day = 0,
          .hours = 25,
          .minutes = 61,
          .seconds = 2,
          .author_id = "TARO",
          .author_name = std::string("ab\0cd", 5),
          .kind = "Res",
          .next_record = 2,
          .note_number = 1,
          .deleted = 1},
         "bad \x80 byte"},
        {{.title = "Odd",
          .kind = "Xyz",
          .next_record = 1, // back into its own thread
          .note_number = 2,
          .text_offset = 1000000},
         ""},
        {{.title = "Second", .kind = "Bas", .note_number = 1, .text_length = 10}, "end"},
    };
    fixture::write_note_file_set(root.path / "BBS", "N", fixture::lay_out_notes(notes, {0, 99, 3}));
    root.write("BBS/N.MSG", cp932("Board ～\r\n"));
    root.write("OTHERS/ALIAS.BBS", cp932("掲示板\r\nn\r\n"));
  }

  std::vector<std::string> args(const std::string& switch_word) const {
    return {switch_word, "N", root.dir() + "BBS/", root.dir() + "OTHERS/"};
  }
};

TEST(JsonNotes, TheDataSetComesFirst) {
  Board board;
  const std::string bbs = board.root.dir() + "BBS/";
  const std::string others = board.root.dir() + "OTHERS/";
  auto opened = [](const std::string& path) {
    return json{{"path", path}, {"opened", true}, {"size", std::filesystem::file_size(path)}};
  };
  for (const char* switch_word : {"/BA", "/BI"}) {
    const bool index_only = std::string(switch_word) == "/BI";
    const std::vector<json> objects = json_export(board.args(switch_word));
    ASSERT_FALSE(objects.empty());
    const json expected = {
        {"record", "data_set"},
        {"kind", "notes"},
        {"index_only", index_only},
        {"name", "N"},
        {"bbs_dir", bbs},
        {"others_dir", others},
        {"files",
         {{"alias_list", others + "ALIAS.BBS"},
          {"title_file", bbs + "N.MSG"},
          {"base_note_table", bbs + "N.BAS"},
          {"note_index", bbs + "N.IDX"},
          {"note_text_file", bbs + "N.CMP"}}},
        {"file_status",
         {{"alias_list", opened(others + "ALIAS.BBS")},
          {"title_file", opened(bbs + "N.MSG")},
          {"base_note_table", opened(bbs + "N.BAS")},
          {"note_index", opened(bbs + "N.IDX")},
          {"note_text_file", index_only ? json(nullptr) : opened(bbs + "N.CMP")}}},
        {"display_name", "掲示板"},
        {"note_file_title", "Board ～"},
        {"format_version", 4},
        {"tool_version", ZUDEZUV_VERSION},
    };
    EXPECT_EQ(objects[0], expected) << switch_word;
  }
}

TEST(JsonNotes, EveryFieldOfANoteWithItsThreadAndText) {
  Board board;
  const std::vector<json> notes = records_of(json_export(board.args("/BA")), "note");
  ASSERT_EQ(notes.size(), 4u);
  EXPECT_EQ(notes[0], json::parse(R"({
    "record": "note", "base_note_entry": 0, "base_record": 0, "record_number": 0,
    "thread_head": true, "reached": true, "listing_number": 1, "title": "日本語の題",
    "note_time": {"iso": "13:05:58", "hours": 13, "minutes": 5, "seconds": 58},
    "note_date": {"iso": "1996-02-29", "year": 1996, "month": 2, "day": 29},
    "note_datetime": "1996-02-29T13:05:58",
    "author_id": "KIV00012", "author_name": "山田", "text_offset": 0, "text_length": 16,
    "text_length_stored": 16, "note_kind": "Bas", "response_count": 2, "next_record": 1,
    "note_number": 0, "deleted": false, "deleted_byte": 2, "closed": true, "closed_byte": 1,
    "author_write_only": true, "author_write_only_byte": 3,
    "text": "一行目\r\nline 2\r\n", "text_read": 16})"));
  // Out-of-range date and time keep their numbers; a lead byte cut by the
  // field's end and a NUL inside a field keep their bytes; a deleted note
  // keeps its text.
  EXPECT_EQ(notes[1], json::parse(R"({
    "record": "note", "base_note_entry": 0, "base_record": 0, "record_number": 1,
    "thread_head": false, "reached": true, "listing_number": null,
    "title": "Re:\uFFFD", "title_bytes": "52653a81",
    "note_time": {"iso": null, "hours": 25, "minutes": 61, "seconds": 2},
    "note_date": {"iso": null, "year": 1997, "month": 13, "day": 0},
    "note_datetime": null,
    "author_id": "TARO", "author_name": "ab", "author_name_bytes": "6162006364",
    "text_offset": 16, "text_length": 10, "text_length_stored": 10, "note_kind": "Res",
    "response_count": 0, "next_record": 2, "note_number": 1, "deleted": true,
    "deleted_byte": 1, "closed": false, "closed_byte": 0, "author_write_only": false,
    "author_write_only_byte": 0,
    "text": "bad \uFFFD byte", "text_bytes": "62616420802062797465", "text_read": 10})"));
  EXPECT_EQ(notes[2]["record_number"], 2);
  EXPECT_EQ(notes[2]["note_kind"], "Xyz");
  EXPECT_EQ(notes[2]["text"], "");
  EXPECT_EQ(notes[2]["text_read"], 0) << "a text past the end of the note text file";
  // The entry past the note index gives no note but still counts.
  EXPECT_EQ(notes[3]["base_note_entry"], 2);
  EXPECT_EQ(notes[3]["base_record"], 3);
  EXPECT_EQ(notes[3]["thread_head"], true);
  EXPECT_EQ(notes[3]["text_length"], 10);
  EXPECT_EQ(notes[3]["text"], "end");
  EXPECT_EQ(notes[3]["text_read"], 3);
}

TEST(JsonNotes, BiGivesTheHeadNotesWithoutTexts) {
  Board board;
  const std::vector<json> all = records_of(json_export(board.args("/BA")), "note");
  const std::vector<json> heads = records_of(json_export(board.args("/BI")), "note");
  ASSERT_EQ(heads.size(), 2u);
  for (const json& head : heads) {
    EXPECT_FALSE(head.contains("text"));
    EXPECT_FALSE(head.contains("text_read"));
  }
  json with_text = all[0];
  with_text.erase("text");
  with_text.erase("text_read");
  EXPECT_EQ(heads[0], with_text);
  EXPECT_EQ(heads[1]["record_number"], 3);
}

// The notes come in the listing's order, one for each note it shows: an
// index line of /BI, a "Bytes:" line or a deleted note's "Deleted." of /BA.
TEST(JsonNotes, SameNotesInTheSameOrderAsTheListing) {
  Board board;
  std::vector<std::string> listed;
  const std::vector<std::string> index = listing_lines(board.args("/BI"));
  ASSERT_GE(index.size(), 3u);
  for (std::size_t i = 2; i + 1 < index.size(); ++i)
    listed.push_back(index[i].substr(1, 4)); // "%4d" of note_number + 1
  std::vector<std::string> exported;
  for (const json& note : records_of(json_export(board.args("/BI")), "note")) {
    std::string number = std::to_string(note["note_number"].get<int>() + 1);
    exported.push_back(std::string(4 - number.size(), ' ') + number);
  }
  EXPECT_EQ(exported, listed);

  listed.clear();
  for (const std::string& line : listing_lines(board.args("/BA"))) {
    if (line == "Deleted.")
      listed.push_back("deleted");
    else if (line.starts_with("Bytes: "))
      listed.push_back(std::to_string(std::stoi(line.substr(7))));
  }
  exported.clear();
  for (const json& note : records_of(json_export(board.args("/BA")), "note"))
    exported.push_back(
        note["deleted"].get<bool>() ? "deleted" : std::to_string(note["text_length"].get<int>()));
  EXPECT_EQ(exported, listed);
}

// A long text is decoded and written in pieces of 16 KiB: a code split
// between two pieces, one just before or after their edge, an escape and a
// code that does not come back are all whole, and a lead byte at the very
// end gives U+FFFD.
TEST(JsonNotes, ALongTextIsWholeAcrossItsPieces) {
  constexpr std::size_t piece = 16 * 1024;
  for (const std::size_t at : {piece - 2, piece - 1, piece}) {
    const std::string text =
        std::string(at, 'a') + "\xED\x40\r\n" + std::string(piece, 'b') + "\x81";
    fixture::TempDir root;
    fixture::write_note_file_set(
        root.path / "BBS", "L",
        fixture::lay_out_notes({{{.title = "Long", .kind = "Bas"}, text}}, {0}));
    root.write("BBS/L.MSG", "Long\r\n");
    root.write("OTHERS/ALIAS.BBS", "");
    const std::vector<json> notes =
        records_of(json_export({"/BA", "L", root.dir() + "BBS/", root.dir() + "OTHERS/"}), "note");
    ASSERT_EQ(notes.size(), 1u) << at;
    EXPECT_EQ(notes[0]["text"],
              std::string(at, 'a') + "纊\r\n" + std::string(piece, 'b') + "\uFFFD")
        << at;
    std::string bytes;
    for (const char c : text) {
      static constexpr char digits[] = "0123456789abcdef";
      bytes += digits[static_cast<unsigned char>(c) >> 4];
      bytes += digits[c & 0xF];
    }
    EXPECT_EQ(notes[0]["text_bytes"], bytes) << at;
  }
}

// Each entry of the base-note table gives an object before the notes of its
// thread, whether or not its head can be read (a negative record number, one
// past the note index, the last a record number reaches), with the bytes
// after its record number; a note keeps its entry's number.
TEST(JsonNotes, EveryBaseNoteEntryHasAnObjectWhereTheListingMeetsIt) {
  fixture::TempDir root;
  fixture::NoteFileBytes files = fixture::lay_out_notes(
      {{{.title = "Zero", .kind = "Bas"}, "z"}, {{.title = "One", .kind = "Bas"}, "o"}},
      {-1, 3, 32767, 1});
  files.bas.replace(3 * 6 + 2, 4, "\xDE\xAD\xBE\xEF");
  fixture::write_note_file_set(root.path / "BBS", "E", files);
  root.write("BBS/E.MSG", "");
  root.write("OTHERS/ALIAS.BBS", "");
  for (const char* switch_word : {"/BA", "/BI"}) {
    const std::vector<json> objects =
        json_export({switch_word, "E", root.dir() + "BBS/", root.dir() + "OTHERS/"});
    std::vector<std::string> order;
    for (const json& object : objects) {
      const std::string record = object["record"];
      if (record == "base_note_entry")
        order.push_back("entry " + object["base_note_entry"].dump() + " -> " +
                        object["base_record"].dump() + (object["head_read"] ? " read" : ""));
      else if (record == "note")
        order.push_back("note " + object["record_number"].dump() + " of entry " +
                        object["base_note_entry"].dump());
    }
    std::vector<std::string> expected = {"entry 0 -> -1", "entry 1 -> 3", "entry 2 -> 32767",
                                         "entry 3 -> 1 read", "note 1 of entry 3"};
    if (std::string(switch_word) == "/BA")
      expected.push_back("note 0 of entry null"); // after the threads, unreached
    EXPECT_EQ(order, expected) << switch_word;
    const std::vector<json> entries = records_of(objects, "base_note_entry");
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[3], json::parse(R"({"record": "base_note_entry", "base_note_entry": 3,
      "base_record": 1, "other_bytes": "deadbeef", "head_read": true})"));
    EXPECT_EQ(entries[0]["other_bytes"], "00000000");
  }
}

// The note index may hold records past 32,767, which no record number
// reaches: /BA gives them after the others, unreached, with their record
// numbers.
TEST(JsonNotes, RecordsPastTheLastRecordNumberAreExportedUnreached) {
  constexpr int records = 32770;
  std::vector<Note> notes(records, Note{{.kind = "Res"}, ""});
  notes[0] = {{.title = "Head", .kind = "Bas"}, "head"};
  notes[records - 1] = {{.title = "Last", .kind = "Res"}, "last text"};
  fixture::TempDir root;
  fixture::write_note_file_set(root.path / "BBS", "P", fixture::lay_out_notes(notes, {0}));
  root.write("BBS/P.MSG", "");
  root.write("OTHERS/ALIAS.BBS", "");
  const ToolRun run = run_zudezuv_json({"/BA", "P", root.dir() + "BBS/", root.dir() + "OTHERS/"});
  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<std::string_view> lines;
  for (std::size_t at = 0; at < run.out.size();) {
    const std::size_t end = run.out.find('\n', at);
    ASSERT_NE(end, std::string::npos);
    lines.push_back(std::string_view(run.out).substr(at, end - at));
    at = end + 1;
  }
  // The data set, the one entry, and one note for each record: parsed at
  // the edge only, where the record numbers pass 32,767.
  ASSERT_EQ(lines.size(), 2u + records);
  for (int number = 32766; number < records; ++number) {
    const json note = json::parse(lines[2 + number]);
    EXPECT_EQ(note["record_number"], number);
    EXPECT_EQ(note["reached"], false);
    EXPECT_EQ(note["base_note_entry"], nullptr);
    EXPECT_EQ(note["listing_number"], nullptr);
  }
  const json last = json::parse(lines.back());
  EXPECT_EQ(last["title"], "Last");
  EXPECT_EQ(last["text"], "last text");
}

// The display name is kept as its alias line stores it, bytes after a NUL
// too, under the rule of every other text.
TEST(JsonNotes, TheDisplayNameKeepsItsBytesPastANul) {
  Board board;
  board.root.write("OTHERS/ALIAS.BBS", std::string("i\0JK;\r\nN\r\n", 9));
  const json set = json_export(board.args("/BI"))[0];
  EXPECT_EQ(set["display_name"], "i");
  EXPECT_EQ(set["display_name_bytes"], "69004a4b3b");
  EXPECT_EQ(listing_lines(board.args("/BI"))[0], cp932("[ INDEX ]  Board ～  (i)"));
}

TEST(JsonNotes, MissingFilesGiveTheDataSetAlone) {
  fixture::TempDir empty;
  const std::string d = empty.dir();
  for (const char* switch_word : {"/BA", "/BI"}) {
    std::vector<std::string> missing = {d + "ALIAS.BBS", d + "gone.MSG", d + "gone.BAS",
                                        d + "gone.IDX"};
    if (std::string(switch_word) == "/BA")
      missing.push_back(d + "gone.CMP");
    const std::vector<json> objects =
        json_export({switch_word, "gone", empty.dir(), empty.dir()}, {}, missing);
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0]["display_name"], "GONE");
    EXPECT_EQ(objects[0]["note_file_title"], "");
  }
}

} // namespace
} // namespace zudezuv::e2e
