// What the export keeps that the listings do not show: texts whose UTF-8
// would not give their bytes back, counts past their slots, stored numbers
// and flag bytes whole, records no thread reaches and the partial last
// records of the record files.
#include "e2e/json_lines.h"
#include "fixture/fixture.h"
#include "fixture/notes_fixture.h"
#include "fixture/talk_fixture.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zudezuv::e2e {
namespace {

// A talk room whose one line holds `text`, exported.
json exported_line(std::string_view text) {
  // The speaker, title and label are plain ASCII, so only the text under test can call for a bytes
  // field. The result is a null value if the export has no line record.
  fixture::TempDir root;
  const std::vector<fixture::TalkLine> lines = {{"x", {2000, 1, 1, 0, 0, 0}, text}};
  fixture::write_talk_room(root.path, "1", fixture::talk_line_file("t", lines),
                           fixture::talk_user_file("l", {}));
  const std::vector<json> found = records_of(json_export({"/TA", "1", root.dir()}), "line");
  return found.empty() ? json() : found[0];
}

TEST(JsonWhole, BytesWhereTheUtf8DoesNotComeBackAndOnlyThere) {
  // kept says whether line_text_bytes must be present. The first three rows matter as much as the
  // others: a field written for reversible text is a failure too.
  const struct {
    const char* bytes;
    bool kept;
    const char* what;
  } cases[] = {
      {"\x82\xA0", false, "a kana that comes back"},
      {"\x5C\x7E", false, "backslash and tilde"},
      {"\xF0\x40", false, "the user-defined area"},
      {"\xED\x40", true, "an NEC-selected IBM extension (comes back as FA 5C)"},
      {"\xEE\xE0", true, "a name kanji stored as an NEC-selected IBM extension"},
      {"\x87\x90", true, "an NEC row-13 duplicate"},
      {"\xFA\x4A", true, "an IBM extension with a duplicate"},
      {"\x80", true, "a byte that begins no character"},
      {"\x81\x20", true, "a lead byte whose trail is no trail"},
  };
  for (const auto& c : cases) {
    const json line = exported_line(c.bytes);
    EXPECT_EQ(line.contains("line_text_bytes"), c.kept) << c.what << ": " << line.dump();
    if (c.kept) {
      std::string hex;
      // The loop stops at a NUL, so a case cannot contain one. Without the cast, a signed char
      // such as 0x80 would be sign-extended and print as ffffff80 instead of 80.
      for (const char* p = c.bytes; *p != '\0'; ++p)
        hex += fixture::format("%02x", static_cast<unsigned char>(*p));
      // The default makes an absent field show up as a mismatch with an empty string instead of
      // throwing and ending the remaining cases.
      EXPECT_EQ(line.value("line_text_bytes", ""), hex) << c.what;
    }
  }
}

// Record 0, a base note with a response (record 1), and record 2, which no
// link reaches; record 0's title count past its slot, its text length and
// flag bytes with more than the listing reads; each record file ending in
// part of a record.
struct Board {
  fixture::TempDir root;

  Board() {
    // Only bit 0 of a flag byte counts: 0x80 is not deleted, 0x03 is closed. The stored length
    // 0x30004 has 4 in its low 16 bits, the true size of "text". It does not move the texts that
    // follow: "reply" starts at 4 and the last text at 4 + 5 = 9.
    fixture::NoteFileBytes notes = fixture::lay_out_notes(
        {{{.title = "Head",
           .kind = "Bas",
           .response_count = 1,
           .next_record = 1,
           .note_number = 4,
           .deleted = 0x80,
           .closed = 0x03,
           .author_write_only = 0xFE,
           .text_length = 0x30004},
          "text"},
         {{.title = "Re", .kind = "Res", .note_number = 1}, "reply"},
         {{.title = "Lost", .kind = "Res", .note_number = 2}, "nobody links here"}},
        {0});
    // The title's count byte opens the record. The tails go on after the layout is complete, so
    // they begin right behind the last whole record: 3 * 105 = 315 in the index and 1 * 6 = 6 in
    // the base-note table.
    notes.idx[0] = '\xFF';
    notes.idx += "tail";
    notes.bas += "ab";
    fixture::write_note_file_set(root.path, "N", notes);
    root.write("N.MSG", "Board\r\n");
    root.write("ALIAS.BBS", "");
  }

  std::vector<json> exported(const char* switch_word) const {
    // One directory serves as both the notes and the alias directory, which is why the constructor
    // writes all the files side by side.
    return json_export({switch_word, "N", root.dir(), root.dir()});
  }
};

TEST(JsonWhole, NoteFieldsAsStored) {
  // The temporary Board lives to the end of this statement, long enough for the tool to read its
  // files; the parsed objects do not depend on them afterwards.
  const std::vector<json> notes = records_of(Board().exported("/BA"), "note");
  ASSERT_EQ(notes.size(), 3u);
  const json& head = notes[0];
  EXPECT_EQ(head["title_count"], 255) << "the count byte as stored";
  EXPECT_EQ(head["title"], "Head") << "up to the first NUL, as printed";
  // Two hex digits for each byte. A count of 255 gives no usable length, so the slot is kept to
  // its end, including what follows the NUL.
  EXPECT_EQ(head["title_bytes"].get<std::string>().size(), 80u) << "the whole 40-byte slot";
  EXPECT_EQ(head["text_length"], 4);
  EXPECT_EQ(head["text_length_stored"], 0x30004);
  EXPECT_EQ(head["deleted"], false);
  EXPECT_EQ(head["deleted_byte"], 0x80);
  EXPECT_EQ(head["closed"], true);
  EXPECT_EQ(head["closed_byte"], 3);
  EXPECT_EQ(head["author_write_only_byte"], 0xFE);
  EXPECT_FALSE(notes[1].contains("title_count")) << "a count within its slot";
  // A response shows its base note's number in the listing's heading.
  EXPECT_EQ(head["listing_number"], 5);
  // This is 4 + 1 from the head; the response's own note_number is 1 and would have given 2.
  EXPECT_EQ(notes[1]["listing_number"], 5);
}

TEST(JsonWhole, RecordsNoThreadReachesComeAfterTheThreads) {
  const std::vector<json> all = records_of(Board().exported("/BA"), "note");
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0]["reached"], true);
  EXPECT_EQ(all[1]["reached"], true);
  // With no thread behind it, the note has null for its entry, base record and listing number, but
  // its text is still read in full, all 17 bytes from offset 9.
  EXPECT_EQ(all[2], json::parse(R"({"record": "note", "base_note_entry": null,
    "base_record": null, "record_number": 2, "thread_head": false, "reached": false,
    "listing_number": null, "title": "Lost",
    "note_time": {"iso": "00:00:00", "hours": 0, "minutes": 0, "seconds": 0},
    "note_date": {"iso": "1980-01-01", "year": 1980, "month": 1, "day": 1},
    "note_datetime": "1980-01-01T00:00:00", "author_id": "", "author_name": "",
    "text_offset": 9, "text_length": 17, "text_length_stored": 17, "note_kind": "Res",
    "response_count": 0, "next_record": 0, "note_number": 2, "deleted": false,
    "deleted_byte": 0, "closed": false, "closed_byte": 0, "author_write_only": false,
    "author_write_only_byte": 0, "text": "nobody links here", "text_read": 17})"));
  EXPECT_EQ(records_of(Board().exported("/BI"), "note").size(), 1u) << "/BI: the heads alone";
}

TEST(JsonWhole, PartialLastRecordsCloseTheExport) {
  for (const char* switch_word : {"/BA", "/BI"}) {
    const std::vector<json> objects = Board().exported(switch_word);
    // Guards the size() - 2 below, which is unsigned and would wrap around on a shorter export.
    ASSERT_GE(objects.size(), 2u);
    // The base-note table's tail comes before the note index's, under both switches.
    EXPECT_EQ(objects[objects.size() - 2], json::parse(R"({"record": "partial",
      "file": "base_note_table", "offset": 6, "bytes": "6162"})"))
        << switch_word;
    EXPECT_EQ(objects.back(), json::parse(R"({"record": "partial", "file": "note_index",
      "offset": 315, "bytes": "7461696c"})"))
        << switch_word;
  }
}

TEST(JsonWhole, TheRoomLabelAsItsSlotHoldsIt) {
  fixture::TempDir root;
  const std::string label = "A label of 23 bytes....";
  const std::vector<fixture::TalkLine> lines = {{"x", {2000, 1, 1, 0, 0, 0}, "hi"}};
  std::string line_file = fixture::talk_line_file("t", lines);
  // Offset 94 is the first byte after the header record, so this is the first line's speaker
  // count, now 32.
  line_file[94] = '\x20'; // the speaker's count past its 8-byte slot
  fixture::write_talk_room(root.path, "1", line_file, fixture::talk_user_file(label, {}));
  const std::vector<json> objects = json_export({"/TA", "1", root.dir()});
  // The data set and the one line; the room has no users, and neither file has a partial tail.
  ASSERT_EQ(objects.size(), 2u);
  EXPECT_EQ(objects[0]["room_label"], label) << "the listing shows 7 bytes of it";
  // The count is exported because it exceeds the slot, and with its stored value, not one cut down
  // to 8.
  EXPECT_EQ(objects[1]["speaker_id_count"], 32);
}

} // namespace
} // namespace zudezuv::e2e
