/*
 * Builds a library of four entries on disk, exports it with /FA and /FI, and compares the JSON
 * with values worked out from the stored bytes. Most tests construct their own Library, pass its
 * directory to json_export and pick the entries with records_of. An entry's place in that result
 * equals its record number, because unlisted entries are exported too. Two tests use other
 * directories: an empty one, and one whose name is not UTF-8.
 */
#include "e2e/json_lines.h"
#include "fixture/fixture.h"
#include "fixture/library_fixture.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zudezuv::e2e {
namespace {

using fixture::date_word;
using fixture::LibraryRecordFields;
using fixture::time_word;

// The description of the first entry: longer than the 64 KiB window through
// which descriptions are read, with a double-byte character cut by the
// window's end and a bad byte after it.
const std::string long_description = std::string(65535, 'A') + cp932("日") + "\x80";

// A library: the long description first (so that it starts where the first
// window does), an entry with every field set, one of number 0, and one of
// damaged fields whose description FILER.CMP holds only in part.
struct Library {
  fixture::TempDir root;

  // Descriptions lie back to back in the store, so the offsets expected below follow from the
  // lengths: 65538, 14 and 6 bytes put the four at 0, 65538, 65552 and 65558. Changing the length
  // of one moves the offsets of those after it.
  Library() {
    const std::vector<LibraryRecordFields> entries = {
        {.number = 1, .type = 'T', .filename = "LONG.TXT", .description = long_description},
        {.number = 12,
         .type = 'B',
         .filename = "KIVTERM3.LZH",
         .date = date_word(1996, 4, 12),
         .author_id = "KIV00001",
         .author_name = cp932("山田太郎"),
         .desc = cp932("通信ソフト"),
         .access = -2,
         .kind = "LZH",
         .size = 4000000000u,
         .stamp_time = time_word(22, 41, 6),
         .stamp_date = date_word(1996, 4, 10),
         .description = cp932("一行目\r\nline\r\n")},
        {.number = 0, .type = 'X', .filename = "GONE.TXT", .description = "gone\r\n"},
        {.number = 3,
         .type = '\x81',
         .filename = "BAD.BIN",
         .date = 0,
         .desc = std::string("ab\0c", 4),
         .stamp_time = time_word(24, 0, 0),
         .stamp_date = date_word(2000, 2, 30),
         .description = "bad \x80\r\nend"},
    };
    fixture::LibraryFiles files = fixture::lay_out_library(entries);
    // The index still claims 10 bytes for this description while 8 remain in the store. The
    // damaged entry must stay last, since cutting the tail shortens whichever description ends the
    // store.
    files.store.resize(files.store.size() - 2); // the last description loses "nd"
    fixture::write_library_files(root.path, files);
  }
};

// The data set names each file, and says what was read of it: the store
// only where the switch reads it.
TEST(JsonLibrary, TheDataSetComesFirst) {
  Library library;
  const std::string index = library.root.dir() + "FILER.IDX";
  const std::string store = library.root.dir() + "FILER.CMP";
  // The size is taken from the disk, so for the store it is the shortened length.
  auto opened = [](const std::string& path) {
    return json{{"path", path}, {"opened", true}, {"size", std::filesystem::file_size(path)}};
  };
  for (const char* switch_word : {"/FA", "/FI"}) {
    const bool dir_form = std::string(switch_word) == "/FI";
    const std::vector<json> objects = json_export({switch_word, library.root.dir()});
    ASSERT_FALSE(objects.empty());
    // The whole object is compared, so a key added to or dropped from the data set fails here too.
    // Under /FI the store keeps its path in "files" while its status is null.
    const json expected = {
        {"record", "data_set"},
        {"kind", "library"},
        {"dir_form", dir_form},
        {"library_dir", library.root.dir()},
        {"files", {{"index_file", index}, {"description_store", store}}},
        {"file_status",
         {{"index_file", opened(index)},
          {"description_store", dir_form ? json(nullptr) : opened(store)}}},
        {"format_version", 4},
        {"tool_version", ZUDEZUV_VERSION},
    };
    EXPECT_EQ(objects[0], expected) << switch_word;
  }
}

TEST(JsonLibrary, EveryFieldOfEveryEntryNumberZeroIncluded) {
  Library library;
  const std::vector<json> entries = records_of(json_export({"/FA", library.root.dir()}), "entry");
  ASSERT_EQ(entries.size(), 4u);
  // A size of 4000000000 does not fit a signed 32-bit integer, and access -2 needs a sign, so a
  // mix-up of signedness in either field shows here. No key ending in _bytes appears, because
  // these texts decode without loss.
  EXPECT_EQ(entries[1], json::parse(R"({
    "record": "entry", "record_number": 1, "listed": true, "number": 12, "type": "B",
    "filename": "KIVTERM3.LZH",
    "date": {"iso": "1996-04-12", "year": 1996, "month": 4, "day": 12},
    "author_id": "KIV00001", "author_name": "山田太郎",
    "description_offset": 65538, "description_length": 14, "desc": "通信ソフト",
    "access": -2, "kind": "LZH", "size": 4000000000,
    "stamp_date": {"iso": "1996-04-10", "year": 1996, "month": 4, "day": 10},
    "stamp_time": {"iso": "22:41:06", "hours": 22, "minutes": 41, "seconds": 6},
    "stamp_datetime": "1996-04-10T22:41:06",
    "description": "一行目\r\nline\r\n", "description_read": 14})"));
  EXPECT_EQ(entries[2]["listed"], false);
  EXPECT_EQ(entries[2]["number"], 0);
  EXPECT_EQ(entries[2]["filename"], "GONE.TXT");
  EXPECT_EQ(entries[2]["description"], "gone\r\n");
  // A _bytes key stands beside a text that cannot give back what is stored: type 0x81 is only the
  // first half of a double-byte character, desc stops at its NUL although a 'c' follows, and 0x80
  // in the description is replaced. Impossible values such as 30 February or hour 24 keep their
  // parts but have a null iso, and stamp_datetime is null as well. A date word of 0 unpacks to
  // year 1980, month 0, day 0, since years count from 1980.
  EXPECT_EQ(entries[3], json::parse(R"({
    "record": "entry", "record_number": 3, "listed": true, "number": 3,
    "type": "\uFFFD", "type_bytes": "81", "filename": "BAD.BIN",
    "date": {"iso": null, "year": 1980, "month": 0, "day": 0},
    "author_id": "", "author_name": "",
    "description_offset": 65558, "description_length": 10,
    "desc": "ab", "desc_bytes": "61620063", "access": 0, "kind": "", "size": 0,
    "stamp_date": {"iso": null, "year": 2000, "month": 2, "day": 30},
    "stamp_time": {"iso": null, "hours": 24, "minutes": 0, "seconds": 0},
    "stamp_datetime": null,
    "description": "bad \uFFFD\r\ne", "description_bytes": "62616420800d0a65",
    "description_read": 8})"));
}

// The 65535 letters leave one byte of the 65536-byte window, so 0x93 ends the first piece and 0xFA
// starts the next. Decoded separately, the pieces would give two broken halves instead of one
// character.
TEST(JsonLibrary, ADescriptionLongerThanItsWindowIsDecodedAcrossThePieces) {
  Library library;
  const std::vector<json> entries = records_of(json_export({"/FA", library.root.dir()}), "entry");
  ASSERT_FALSE(entries.empty());
  EXPECT_EQ(entries[0]["description"], std::string(65535, 'A') + "日\uFFFD");
  std::string hex;
  for (int i = 0; i < 65535; ++i)
    hex += "41";
  EXPECT_EQ(entries[0]["description_bytes"], hex + "93fa80");
  EXPECT_EQ(entries[0]["description_read"], long_description.size());
}

TEST(JsonLibrary, FiGivesTheEntriesWithoutDescriptions) {
  Library library;
  const std::vector<json> with = records_of(json_export({"/FA", library.root.dir()}), "entry");
  const std::vector<json> without = records_of(json_export({"/FI", library.root.dir()}), "entry");
  ASSERT_EQ(without.size(), with.size());
  for (std::size_t i = 0; i < with.size(); ++i) {
    json expected = with[i];
    // Erasing a key that is absent does nothing, which matters for description_bytes: only entries
    // whose description did not decode cleanly have it.
    for (const char* key : {"description", "description_bytes", "description_read"})
      expected.erase(key);
    EXPECT_EQ(without[i], expected) << i;
  }
}

// The entries the listings show, and in their order: each "Desc:" row of
// /FI and each "Number  :" line of /FA is one entry listed.
TEST(JsonLibrary, ListedEntriesAreTheListingsEntriesInTheirOrder) {
  Library library;
  // For this library the order is 1, 12, 3: record order, not sorted by number, and without the
  // entry of number 0.
  std::vector<int> exported;
  for (const json& entry : records_of(json_export({"/FI", library.root.dir()}), "entry")) {
    if (entry["listed"].get<bool>())
      exported.push_back(entry["number"].get<int>());
  }
  const std::vector<std::string> rows = listing_lines({"/FI", library.root.dir()});
  std::vector<int> listed;
  // Two heading lines come first, then two rows for each entry, with the number in the first five
  // columns of the upper row.
  for (std::size_t i = 2; i + 1 < rows.size(); i += 2) {
    EXPECT_TRUE(rows[i + 1].starts_with("      Desc: "));
    listed.push_back(std::stoi(rows[i].substr(0, 5)));
  }
  EXPECT_EQ(exported, listed);
  listed.clear();
  for (const std::string& line : listing_lines({"/FA", library.root.dir()})) {
    // The prefix is ten characters long, so the number starts at column 10.
    if (line.starts_with("Number  : "))
      listed.push_back(std::stoi(line.substr(10)));
  }
  EXPECT_EQ(exported, listed);
}

TEST(JsonLibrary, MissingFilesGiveTheDataSetAlone) {
  fixture::TempDir empty;
  const std::string index = empty.dir() + "FILER.IDX";
  const std::string store = empty.dir() + "FILER.CMP";
  // /FA reports both files as missing, /FI only the index, as it does not read the store. With
  // paths given as missing, json_export expects status 3 instead of 0.
  const std::vector<json> browse = json_export({"/FA", empty.dir()}, {}, {index, store});
  ASSERT_EQ(browse.size(), 1u);
  EXPECT_EQ(browse[0]["file_status"]["index_file"],
            json({{"path", index}, {"opened", false}, {"error", "No such file or directory"}}));
  const std::vector<json> dir = json_export({"/FI", empty.dir()}, {}, {index});
  EXPECT_EQ(dir.size(), 1u);
}

// A path that is not UTF-8 is still opened as given, and kept in the data
// set with its exact bytes beside its best reading.
TEST(JsonLibrary, APathThatIsNotUtf8KeepsItsBytes) {
  fixture::TempDir root;
  const std::string dir = root.dir() + "lib\xFF/";
  fixture::write_library_files(std::filesystem::path(dir),
                               fixture::lay_out_library({{.number = 5, .filename = "A.TXT"}}));
  const std::vector<json> objects = json_export({"/FI", dir});
  ASSERT_EQ(objects.size(), 2u);
  EXPECT_EQ(objects[0]["library_dir"], root.dir() + "lib\uFFFD/");
  std::string hex;
  // The bytes must be unsigned: a signed 0xFF would be negative and index outside the digits. Here
  // it gives 15 and 15, "ff".
  for (unsigned char c : dir) {
    static const char digits[] = "0123456789abcdef";
    hex += digits[c >> 4];
    hex += digits[c & 15];
  }
  EXPECT_EQ(objects[0]["library_dir_bytes"], hex);
  EXPECT_TRUE(objects[0]["files"].contains("index_file_bytes"));
  EXPECT_EQ(objects[1]["number"], 5);
}

} // namespace
} // namespace zudezuv::e2e
