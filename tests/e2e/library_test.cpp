/*
 * Builds library directories from an index, FILER.IDX, and a store of descriptions, FILER.CMP,
 * runs the tool on them and compares its output with an expectation written out byte for byte.
 * Every test goes through run_fi for the table or run_fa for the browse blocks, often both on the
 * same directory. Both end in run_listing, which also checks the exit status and the error text.
 * The directory has to be complete before the run, and a file that the run looks for in vain must
 * be named in `missing`, or these checks fail.
 */
#include "e2e/run_tool.h"
#include "fixture/fixture.h"
#include "fixture/library_fixture.h"

#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace zudezuv::e2e {
namespace {

using fixture::date_word;
using fixture::LibraryRecordFields;
using fixture::time_word;

// /FI prints this even when the index is empty or missing, so each expected table starts with it.
// /FA has no such heading and prints nothing for an index without entries.
const std::string dir_heading =
    "  No. File Name             Type Author   YY/MM/DD Bytes  Access Kind\r\n"
    "----- ------------------------ - -------- -------- ------- ----- --------------\r\n";
// Opens a browse block and comes again between its fields and the description.
const std::string rule = "----------------------------------------\r\n";

// The listing, having checked that the run named exactly the files of
// `missing` (names in `dir`) as not found, and exited accordingly.
std::string run_listing(const char* switch_word, const std::string& dir,
                        const std::vector<std::string>& missing) {
  // `dir` is joined to the file names as it stands, so it has to end with a slash.
  ToolRun run = run_zudezuv({switch_word, dir});
  std::vector<std::string> paths;
  for (const std::string& name : missing)
    paths.push_back(dir + name);
  // EXPECT is used because an ASSERT cannot stand in a function that returns a value. It also lets
  // the caller compare the output after a wrong status.
  EXPECT_EQ(run.status, missing.empty() ? 0 : 3) << switch_word;
  EXPECT_EQ(run.err, not_found(paths)) << switch_word;
  return run.out;
}

// /FI does not read the store, so an absent FILER.CMP does not belong in `missing` here.
std::string run_fi(const std::string& dir, const std::vector<std::string>& missing = {}) {
  return run_listing("/FI", dir, missing);
}

// /FA reads both files. Without the store it still lists the entries, but it names FILER.CMP and
// exits with 3.
std::string run_fa(const std::string& dir, const std::vector<std::string>& missing = {}) {
  return run_listing("/FA", dir, missing);
}

// A library of three entries, the middle one of number 0.
const std::vector<LibraryRecordFields> three_entries = {
    {.number = 7,
     .type = 'B',
     .filename = "GAME.LZH",
     .date = date_word(1995, 3, 4),
     .author_id = "KIV00012",
     .author_name = "Hanako",
     .desc = "A puzzle game",
     .access = 12,
     .kind = "LZH",
     .size = 70000,
     .stamp_time = time_word(21, 5, 58),
     .stamp_date = date_word(1995, 3, 3),
     .description = "Line one\r\nLine two\r\n"},
    {.number = 0,
     .type = 'X',
     .filename = "GONE.TXT",
     .date = date_word(1996, 1, 2),
     .author_id = "KIV00099",
     .author_name = "Gone",
     .desc = "deleted",
     .access = 99,
     .kind = "TXT",
     .size = 1,
     .description = "deleted text\r\n"},
    {.number = 3,
     .type = 'T',
     .filename = "README.TXT",
     .date = date_word(2000, 1, 1),
     .author_id = "SYSOP",
     .author_name = "Sysop",
     .desc = "Read me first",
     .access = 0,
     .kind = "TEXT",
     .size = 1234,
     .stamp_time = time_word(0, 0, 0),
     .stamp_date = date_word(1999, 12, 31),
     .description = "Hello"},
};

// Number and access are right-aligned in 5 places and the size in 7; the name is padded to 24 and
// the author to 8. GAME.LZH is thus followed by 16 blanks of padding and one blank between
// columns. The kind comes last and is not padded.
const std::string three_entries_dir_form =
    dir_heading + "    7 GAME.LZH                 B KIV00012 95/03/04   70000    12 LZH\r\n"
                  "      Desc: A puzzle game\r\n"
                  "    3 README.TXT               T SYSOP    00/01/01    1234     0 TEXT\r\n"
                  "      Desc: Read me first\r\n";

// The browse blocks of the three entries, up to each one's description.
const std::string game_block_head = rule +
                                    "Number  :     7\r\n"
                                    "Filename: GAME.LZH\r\n"
                                    "Kind    : LZH\r\n"
                                    "Size    : 70000\r\n"
                                    "Author  : KIV00012 (Hanako)\r\n"
                                    "Date    : 95/03/04\r\n"
                                    "Stamp   : 95/03/03 21:05:58\r\n"
                                    "Access  :    12\r\n"
                                    "Desc.   : A puzzle game\r\n" +
                                    rule + "Description:\r\n";
// Years are printed with two digits, so 2000 becomes 00, and a stamp time of zero is printed as
// midnight.
const std::string readme_block_head = rule +
                                      "Number  :     3\r\n"
                                      "Filename: README.TXT\r\n"
                                      "Kind    : TEXT\r\n"
                                      "Size    : 1234\r\n"
                                      "Author  : SYSOP (Sysop)\r\n"
                                      "Date    : 00/01/01\r\n"
                                      "Stamp   : 99/12/31 00:00:00\r\n"
                                      "Access  :     0\r\n"
                                      "Desc.   : Read me first\r\n" +
                                      rule + "Description:\r\n";

// The order is 7, then 3, as in the file; sorting by number would turn it round. GONE.TXT has all
// its other main fields filled in, so number 0 alone makes both forms pass over it. "Line two"
// brings its own CR LF and the closing one adds an empty line, while "Hello" gets just the closing
// one.
TEST(Library, ListsEntriesInFileOrderAndPassesOverNumberZero) {
  fixture::TempDir dir;
  fixture::write_library_files(dir.path, fixture::lay_out_library(three_entries));
  EXPECT_EQ(run_fi(dir.dir()), three_entries_dir_form);
  EXPECT_EQ(run_fa(dir.dir()),
            game_block_head + "Line one\r\nLine two\r\n\r\n" + readme_block_head + "Hello\r\n");
}

// A block whose description cannot be read keeps its "Description:" label and its closing line
// end, with nothing between them.
TEST(Library, MissingStoreLeavesTheTableAsItIsAndTheDescriptionsEmpty) {
  fixture::TempDir dir;
  dir.write("FILER.IDX", fixture::lay_out_library(three_entries).index);
  EXPECT_EQ(run_fi(dir.dir()), three_entries_dir_form);
  EXPECT_EQ(run_fa(dir.dir(), {"FILER.CMP"}),
            game_block_head + "\r\n" + readme_block_head + "\r\n");
}

// One entry in both forms: the table's columns and every label of the block.
TEST(Library, FieldsInBothForms) {
  // The last case overwrites count bytes in a record whose texts fill their slots. The filename
  // count at byte 3 is followed by 40 bytes, 4 to 43; a count of 255 is cut to 40, so the "XY" at
  // 44 stays out of the output. In the same way author_id is cut from 9 to 8, author_name from 200
  // to 16 and kind from 255 to 12. The desc count of 68 takes in the NUL, and the text ends there,
  // without "tail".
  struct Case {
    const char* what;
    // A finished Record instead of its fields, so that a case can overwrite single bytes after the
    // fields are laid out.
    fixture::Record record;
    std::string dir_rows;   // after the heading
    std::string block_head; // up to "Description:"
  } cases[] = {
      {"a 30-byte name and an 8-digit size push the row right; negative numbers; month 13",
       fixture::library_record({.number = -5,
                                .type = 'b',
                                .filename = "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234",
                                .date = date_word(2000, 13, 31),
                                .author_id = "ID",
                                .author_name = "Name",
                                .desc = "Big",
                                .access = -1,
                                .kind = "KIND",
                                .size = 12345678,
                                .stamp_time = time_word(23, 59, 58),
                                .stamp_date = date_word(2107, 15, 0)}),
       "   -5 ABCDEFGHIJKLMNOPQRSTUVWXYZ1234 b ID       00/13/31 12345678    -1 KIND\r\n"
       "      Desc: Big\r\n",
       rule +
           "Number  :    -5\r\n"
           "Filename: ABCDEFGHIJKLMNOPQRSTUVWXYZ1234\r\n"
           "Kind    : KIND\r\n"
           "Size    : 12345678\r\n"
           "Author  : ID (Name)\r\n"
           "Date    : 00/13/31\r\n"
           "Stamp   : 07/15/00 23:59:58\r\n"
           "Access  :    -1\r\n"
           "Desc.   : Big\r\n" +
           rule + "Description:\r\n"},
      {"empty desc and kind, a NUL type, the largest size",
       fixture::library_record({.number = 32767,
                                .type = '\0',
                                .filename = "A",
                                .date = date_word(1980, 1, 1),
                                .author_id = "KIV00001",
                                .access = 32767,
                                .size = 4294967295u}),
       "32767 A" + std::string(23, ' ') + " " + std::string(1, '\0') +
           " KIV00001 80/01/01 4294967295 32767 \r\n"
           "      Desc: \r\n",
       rule +
           "Number  : 32767\r\n"
           "Filename: A\r\n"
           "Kind    : \r\n"
           "Size    : 4294967295\r\n"
           "Author  : KIV00001 ()\r\n"
           "Date    : 80/01/01\r\n"
           "Stamp   : 80/00/00 00:00:00\r\n"
           "Access  : 32767\r\n"
           "Desc.   : \r\n" +
           rule + "Description:\r\n"},
      {"counts above their slots are capped; a NUL ends a text",
       fixture::library_record({.number = 1,
                                .type = 'B',
                                .filename = std::string(40, 'F'),
                                .date = date_word(1999, 9, 9),
                                .author_id = "AUTHOR_8",
                                .author_name = std::string(16, 'n'),
                                .desc = std::string("123456789\0tail", 14),
                                .access = 1,
                                .kind = "KINDKINDKIND",
                                .size = 1})
           .raw(44, "XY")      // the unused bytes after the name
           .u8(3, 255)         // filename count
           .u8(48, 9)          // author_id count, one above its slot
           .u8(57, 200)        // author_name count
           .u8(82, 68)         // desc count: the NUL is its tenth byte
           .u8(153, 255)       // kind count
           .raw(166, "UNUSE"), // the unused bytes after the kind
       "    1 " + std::string(40, 'F') +
           " B AUTHOR_8 99/09/09       1     1 KINDKINDKIND\r\n"
           "      Desc: 123456789\r\n",
       rule +
           "Number  :     1\r\n"
           "Filename: " +
           std::string(40, 'F') +
           "\r\n"
           "Kind    : KINDKINDKIND\r\n"
           "Size    : 1\r\n"
           "Author  : AUTHOR_8 (" +
           std::string(16, 'n') +
           ")\r\n"
           "Date    : 99/09/09\r\n"
           "Stamp   : 80/00/00 00:00:00\r\n"
           "Access  :     1\r\n"
           "Desc.   : 123456789\r\n" +
           rule + "Description:\r\n"},
  };
  for (const Case& c : cases) {
    fixture::TempDir dir;
    dir.write("FILER.IDX", c.record);
    // Empty, not absent: without the file /FA would report it and exit with 3.
    dir.write("FILER.CMP", "");
    // Fields too wide for their columns are not cut. The 30-byte name moves the rest of the row 6
    // places to the right, and the 8-digit size moves it one more.
    EXPECT_EQ(run_fi(dir.dir()), dir_heading + c.dir_rows) << c.what;
    EXPECT_EQ(run_fa(dir.dir()), c.block_head + "\r\n") << c.what;
  }
}

// The browse block of an entry with nothing but its number set, ending with
// the description as printed and the closing line end.
std::string bare_block(const std::string& number, const std::string& printed) {
  // `number` comes already padded to five places, and `printed` is the output form, with line ends
  // as CR LF. A date word of zero shows as 80/00/00, since years count from 1980 and month and day
  // are printed as stored.
  return rule + "Number  : " + number +
         "\r\n"
         "Filename: \r\n"
         "Kind    : \r\n"
         "Size    : 0\r\n"
         "Author  :  ()\r\n"
         "Date    : 80/00/00\r\n"
         "Stamp   : 80/00/00 00:00:00\r\n"
         "Access  :     0\r\n"
         "Desc.   : \r\n" +
         rule + "Description:\r\n" + printed + "\r\n";
}

// The mixed case splits from the left into a bare CR, CR LF, LF, CR LF and a final CR. The three
// line ends leave as CR LF and the two single CRs as they came. Unlike the `desc` of a record, a
// description does not stop at a NUL.
TEST(Library, DescriptionBytesAreWrittenAsTheyAreButCrLfIsOneLineEnd) {
  using namespace std::string_literals;
  // The s suffix keeps a NUL inside the string; a plain literal converted to std::string would end
  // before it.
  struct Case {
    std::string description, printed;
  } cases[] = {
      {"AB\r\nXY", "AB\r\nXY"},
      {"AB\r\n", "AB\r\n"}, // then the closing line end: an empty line
      {"A\rB", "A\rB"},     // a lone CR stays bare
      {"A\nB", "A\r\nB"},   // a lone LF leaves as CR LF
      {"AB\r", "AB\r"},     // a final CR pairs with nothing
      {"", ""},
      {"A\0B"s, "A\0B"s},
      {"\r\r\n\n\r\n\r", "\r\r\n\r\n\r\n\r"},
      {"\x83\x5C\r\n\x95\x5C", "\x83\x5C\r\n\x95\x5C"}, // Shift-JIS with 0x5C second bytes
  };
  for (const Case& c : cases) {
    fixture::TempDir dir;
    fixture::write_library_files(
        dir.path, fixture::lay_out_library({{.number = 1, .description = c.description}}));
    EXPECT_EQ(run_fa(dir.dir()), bare_block("    1", c.printed))
        << testing::PrintToString(c.description);
  }
}

// FILER.CMP is read 64 KiB at a time: the first description below spans three
// reads, with a CR LF split between the first two and a lone CR ending the
// second.
TEST(Library, DescriptionLongerThanOneRead) {
  // With the description at the start of the store, `a` fills bytes 0 to 65534, its CR is byte
  // 65535, the last of the first read, and the LF is byte 65536. `b` takes 65537 to 131070, and
  // the lone CR is byte 131071, the last of the second read.
  const std::size_t chunk = 64 * 1024;
  std::string a(chunk - 1, 'a'), b(chunk - 2, 'b'), c(1000, 'c');
  std::string description = a + "\r\n" + b + "\r" + c + "\n" + "d\r";
  // Checked before the run, because the test proves nothing about split line ends once these bytes
  // move off the borders between reads.
  ASSERT_EQ(description[chunk - 1], '\r');
  ASSERT_EQ(description[chunk], '\n');
  ASSERT_EQ(description[2 * chunk - 1], '\r');
  fixture::TempDir dir;
  fixture::write_library_files(dir.path,
                               fixture::lay_out_library({{.number = 1, .description = description},
                                                         {.number = 2, .description = "Z\r\n"}}));
  // A CR at the end of a read can be written only when the next byte is known, and the CR after
  // "d" when the description is over. One carried on too long would turn up in the second entry.
  EXPECT_EQ(run_fa(dir.dir()), bare_block("    1", a + "\r\n" + b + "\r" + c + "\r\nd\r") +
                                   bare_block("    2", "Z\r\n"));
}

// A sparse FILER.CMP larger than 4 GiB, with a description across the 4 GiB
// mark: offset plus length does not fit in 32 bits.
TEST(Library, DescriptionAcrossTheFourGibMark) {
  fixture::TempDir dir;
  // This is 3 below 4 GiB: A, B and CR lie under the mark, LF, C and D above it. With a length of
  // 6 the end is 4 GiB + 3, which 32-bit arithmetic would turn into 3.
  const std::uint64_t at = 0xFFFFFFFDu;
  {
    // The stream closes at the end of this scope, so the bytes have reached the file before stat
    // and the tool look at it.
    std::ofstream store(dir.path / "FILER.CMP", std::ios::binary);
    // Writing after a seek past the end leaves a hole, which reads as zero bytes.
    store.seekp(static_cast<std::streamoff>(at));
    store.write("AB\r\nCD", 6);
    ASSERT_TRUE(store.good());
  }
  struct stat status;
  ASSERT_EQ(::stat((dir.path / "FILER.CMP").c_str(), &status), 0);
  // st_blocks counts units of 512 bytes. More than 64 MiB allotted means that the hole takes up
  // real disk space.
  if (status.st_blocks * 512 > 64 * 1024 * 1024)
    GTEST_SKIP() << "the file system does not keep files sparse";
  dir.write(
      "FILER.IDX",
      fixture::join({
          fixture::library_record(
              {.number = 1, .description_offset = 0xFFFFFFFDu, .description_length = 6}),
          fixture::library_record(
              {.number = 2, .description_offset = 0xFFFFFFFFu, .description_length = 0xFFFFFFFFu}),
          fixture::library_record(
              {.number = 3, .description_offset = 0xFFFFFFFCu, .description_length = 2}),
      }));
  // Entry 2 starts at the CR, the last byte below 4 GiB, and asks for nearly 4 GiB, of which CR LF
  // C D exist. Entry 3 starts one byte before the A, inside the hole, so a zero byte comes first.
  EXPECT_EQ(run_fa(dir.dir()), bare_block("    1", "AB\r\nCD") +
                                   bare_block("    2", "\r\nCD") + // as far as the file holds it
                                   bare_block("    3", std::string("\0A", 2)));
}

// Bytes that FILER.CMP does not hold are not printed, and no other entry's
// bytes stand in for them.
TEST(Library, StoreEndingInsideADescription) {
  fixture::TempDir dir;
  // Ten bytes in total. Entry 2 asks for 10 from byte 7 and gets the last 3. Entry 3 starts beyond
  // the end and gets nothing. Entry 4 goes back to byte 0, which shows that running into the end
  // does not spoil later reads.
  dir.write("FILER.CMP", "first\r\nBo\r");
  dir.write(
      "FILER.IDX",
      fixture::join({
          fixture::library_record({.number = 1, .description_offset = 0, .description_length = 7}),
          fixture::library_record({.number = 2, .description_offset = 7, .description_length = 10}),
          fixture::library_record(
              {.number = 3, .description_offset = 100, .description_length = 5}),
          fixture::library_record({.number = 4, .description_offset = 0, .description_length = 5}),
      }));
  EXPECT_EQ(run_fa(dir.dir()), bare_block("    1", "first\r\n") + bare_block("    2", "Bo\r") +
                                   bare_block("    3", "") + bare_block("    4", "first"));
}

// A record takes 179 bytes: 178 bytes hold none, 358 hold two, and 400 hold two with 42 left over.
// The rest is dropped without a message and without a change of the exit status.
TEST(Library, OnlyWholeRecordsOfTheIndexAreListed) {
  const std::string two = fixture::join({
      fixture::library_record({.number = 1, .type = 'A'}),
      fixture::library_record({.number = 2, .type = 'B'}),
  });
  const std::string third = fixture::library_record({.number = 3, .type = 'C'}).bytes;
  // An empty name and an empty author still take up their 24 and 8 places.
  const std::string two_rows =
      "    1 " + std::string(24, ' ') + " A          80/00/00       0     0 \r\n      Desc: \r\n" +
      "    2 " + std::string(24, ' ') + " B          80/00/00       0     0 \r\n      Desc: \r\n";
  const std::string two_blocks = bare_block("    1", "") + bare_block("    2", "");
  struct Case {
    const char* what;
    bool present;
    std::string index, dir_rows, blocks;
  } cases[] = {
      {"missing", false, "", "", ""},
      {"empty", true, "", "", ""},
      {"178 bytes", true, third.substr(0, 178), "", ""},
      {"358 bytes", true, two, two_rows, two_blocks},
      {"400 bytes", true, two + third.substr(0, 42), two_rows, two_blocks},
  };
  for (const Case& c : cases) {
    fixture::TempDir dir;
    if (c.present)
      dir.write("FILER.IDX", c.index);
    // Written in every case, so that FILER.IDX is the one file that can be missing. Its absence
    // differs from an empty index in the status and the error text, not in the output.
    dir.write("FILER.CMP", "");
    const std::vector<std::string> missing =
        c.present ? std::vector<std::string>{} : std::vector<std::string>{"FILER.IDX"};
    EXPECT_EQ(run_fi(dir.dir(), missing), dir_heading + c.dir_rows) << c.what;
    EXPECT_EQ(run_fa(dir.dir(), missing), c.blocks) << c.what;
  }
}

TEST(Library, ALongLibraryDirectoryIsUsedWhole) {
  fixture::TempDir dir;
  // The two parts and their slashes make 302 bytes, more than a 255-byte path buffer could take,
  // while a single part stays within the usual limit of 255 bytes for a file name.
  const std::string deep = std::string(150, 'd') + "/" + std::string(150, 'e') + "/";
  fixture::write_library_files(
      dir.path / deep,
      fixture::lay_out_library(
          {{.number = 9, .type = 'T', .filename = "DEEP.TXT", .description = "deep\r\n"}}));
  ASSERT_GT((dir.dir() + deep).size(), 300u);
  EXPECT_EQ(run_fi(dir.dir() + deep),
            dir_heading + "    9 DEEP.TXT                 T          80/00/00       "
                          "0     0 \r\n      Desc: \r\n");
  // The description has to be found under the long path as well, so the text looked for includes
  // its own line end and the closing one.
  EXPECT_NE(run_fa(dir.dir() + deep).find("Description:\r\ndeep\r\n\r\n"), std::string::npos);
}

} // namespace
} // namespace zudezuv::e2e
