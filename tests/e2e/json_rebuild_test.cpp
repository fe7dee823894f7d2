// The export rebuilt into zudezuv's listings: for every switch over each data
// set below, the listing laid out from zudezuv-json's lines alone (see
// fixture/listing_rebuild.h) must be what zudezuv prints, byte for byte.
// The data sets hold what a UTF-8 text cannot carry back by itself: codes
// that CP932 decodes but encodes to other bytes, invalid lead and trail
// bytes, NULs inside fields, counts past their slots, and a lead byte split
// from its trail by the 64 KiB edge of a read.
#include "e2e/data_sets.h"
#include "e2e/run_tool.h"
#include "fixture/library_fixture.h"
#include "fixture/listing_rebuild.h"
#include "fixture/notes_fixture.h"
#include "fixture/talk_fixture.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <numeric>
#include <ostream>
#include <string>
#include <vector>

namespace zudezuv::e2e {
namespace {

// Codes whose UTF-8 comes back as other bytes (an NEC row-13 duplicate, NEC
// selected IBM extensions, IBM extensions), codes of the user-defined area,
// single bytes that are no character, a lead byte with a trail that is none,
// and a plain kana.
const std::string hard = "\x87\x90\xED\x40\xEE\xE0\xED\x95\xFA\x4A\xFA\x58"
                         "\xF0\x40\xF9\xFC\x80\xA0\xFD\x81\x7F\x82\xA0";
// Control bytes, which JSON escapes, in a run long enough for a scan that
// takes 16 bytes at a time.
const std::string control = "\x01\x1A\x1B\x1C\x1D\x1E\x1F\x7F\t control bytes in a long run";

std::string cut(std::string_view text, std::size_t n) {
  return std::string(text.substr(0, n));
}

// Notes: the hard codes in every text, a lead byte that a field ends on, a
// NUL inside a field, counts past their slots, flag bytes whole, a text
// length with high bits, a record no thread reaches, a deleted note and a
// note of a third kind, a partial last record and a title with a NUL;
// base-note entries whose heads cannot be read (-1, one past the index,
// 32,767), other bytes of an entry that are not 0, a partial last entry,
// and a display name with a NUL.
void hard_notes(const DataSets& sets) {
  fixture::NoteFileBytes notes = fixture::lay_out_notes(
      {
          {{.title = hard,
            .author_id = cut(hard, 7) + "\x81",
            .author_name = cut(hard, 14),
            .kind = "Bas",
            .response_count = 2,
            .next_record = 1,
            .closed = 0xFE, // bit 0 clear: not closed
            .author_write_only = 0x03},
           hard + "\r\nline\rwith CR\nand LF\r\n" + std::string("a\0b\r\n", 5) + hard + control},
          {{.title = "Re: " + cut(hard, 20),
            .author_id = "X",
            .author_name = std::string("ab\0cd", 5),
            .kind = "Res",
            .next_record = 3,
            .note_number = 1},
           "\x81"},
          {{.title = "nobody links here", .kind = "Res"}, hard},
          {{.title = "Gone", .kind = "Res", .next_record = 4, .note_number = 2, .deleted = 0x81},
           "deleted text"},
          {{.title = "Odd", .kind = "B\x81s", .note_number = 9}, "third kind\r"},
          {{.title = "Next", .kind = "Bas", .note_number = 5, .text_length = 0x10003}, "abc"},
      },
      {0, -1, 5, 6, 2, 32767});
  notes.bas.replace(6 * 1 + 2, 4, "\xDE\xAD\xBE\xEF");
  notes.bas += "\x01\x02";
  // Count bytes past their slots in record 1; the rest of the slot is read.
  notes.idx[105 + 0] = '\xFF';
  notes.idx[105 + 45] = '\x09';
  notes.idx[105 + 79] = '\x04';
  notes.idx += "partial";
  fixture::write_note_file_set(sets.root.path / "BBS", "N", notes);
  sets.root.write("BBS/N.MSG", std::string("Ti\0tle ", 7) + hard + "\r\nmore\r\n");
  sets.root.write("OTHERS/ALIAS.BBS",
                  "Other\r\nX\r\n" + cut(hard, 12) + std::string("\0JK;", 4) + "\r\nn\r\n");
}

// Library: the hard codes in every text, a type byte that is a lead byte,
// counts past their slots, and a description whose 65,536th byte is a lead
// byte, so that its trail comes in the next read of FILER.CMP.
void hard_library(const DataSets& sets) {
  std::string long_description(65535, 'x');
  long_description += "\x82\xA0 after the edge\r\n" + hard + control;
  fixture::LibraryFiles library = fixture::lay_out_library({
      {.number = 3,
       .type = '\x81',
       .filename = hard,
       .date = fixture::date_word(1999, 12, 31),
       .author_id = cut(hard, 8),
       .author_name = cut(hard, 16),
       .desc = hard + hard,
       .access = -2,
       .kind = cut(hard, 12),
       .size = 4000000000u,
       .stamp_time = fixture::time_word(23, 59, 58),
       .stamp_date = fixture::date_word(2107, 15, 31),
       .description = long_description},
      {.number = 0, .filename = "not listed", .description = hard},
      {.number = -7,
       .type = '\0',
       .filename = std::string("NUL\0in it", 9),
       .description = std::string("A\0B\r\nC\rD\nE", 10) + hard},
  });
  library.index[179 * 2 + 3] = '\xFF'; // the filename's count past its slot
  library.index += "partial record";
  fixture::write_library_files(sets.root.path / "LIB", library);
}

// Talk: the hard codes in the title, label, IDs, names and lines, a label
// longer than the listing's 7 bytes, counts past their slots.
void hard_talk(const DataSets& sets) {
  const fixture::Moment when{1999, 12, 31, 23, 59, 58};
  // The lines and users hold views: the texts they view are kept here.
  const std::string speaker = cut(hard, 8), id = cut(hard, 12), name = cut(hard, 16);
  const std::vector<fixture::TalkLine> lines = {
      {speaker, when, hard},
      {"x", {1980, 0, 0, 31, 63, 62}, std::string_view("a\0b", 3)},
  };
  const std::vector<fixture::TalkUser> users = {
      {id, name, 0xFF},
      {"b", std::string_view("n\0m", 3), 0x02},
      {"c", "C", 0x05},
  };
  std::string line_file = fixture::talk_line_file(hard, lines);
  std::string user_file = fixture::talk_user_file(hard, users);
  line_file[94 * 2 + 13] = '\xFF'; // the second line's count past its slot
  user_file[31 * 2 + 13] = '\x20'; // the second user's name too
  fixture::write_talk_room(sets.root.path / "TALK", "1", line_file + "part", user_file + "part");
}

struct Case {
  const char* name;
  int copies;
  std::function<void(const DataSets&)> damage;
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

class JsonRebuild : public testing::TestWithParam<Case> {};

// Beside the listings, the note exports keep the base-note table whole, and
// /BA gives every whole record of the note index.
TEST_P(JsonRebuild, EveryListingFromTheExportAlone) {
  const DataSets sets(GetParam().copies);
  if (GetParam().damage)
    GetParam().damage(sets);
  const std::uint64_t note_records = std::filesystem::file_size(sets.path("BBS/N.IDX")) / 105;
  std::vector<std::uint64_t> every_note_record(note_records);
  std::iota(every_note_record.begin(), every_note_record.end(), 0);
  for (const std::string& switch_word : every_switch) {
    const ToolRun listing = sets.run(switch_word);
    const ToolRun exported = run_zudezuv_json(sets.command(switch_word));
    ASSERT_EQ(exported.status, 0) << switch_word << exported.err;
    try {
      const std::vector<nlohmann::json> objects = fixture::parse_export(exported.out);
      EXPECT_EQ(fixture::rebuild_listing(switch_word, objects), listing.out) << switch_word;
      if (switch_word.starts_with("/B")) {
        EXPECT_EQ(fixture::rebuild_base_note_table(objects),
                  fixture::read_file(sets.path("BBS/N.BAS")))
            << switch_word;
      }
      if (switch_word == "/BA") {
        EXPECT_EQ(fixture::note_records_exported(objects), every_note_record);
      }
    } catch (const std::exception& e) {
      ADD_FAILURE() << switch_word << ": " << e.what();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    DataSets, JsonRebuild,
    testing::Values(Case{"WellFormed", 1, {}}, Case{"LargerThanTheOutputBuffer", 700, {}},
                    Case{"HardNotes", 1, hard_notes}, Case{"HardLibrary", 1, hard_library},
                    Case{"HardTalk", 1, hard_talk}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace
} // namespace zudezuv::e2e
