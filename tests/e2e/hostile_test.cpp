// Hostile files, end to end: each file of each data set filled with random
// bytes, or holding the largest counts, the strangest record numbers and
// texts with 0x1A and NUL bytes. Every run must end with status 0, nothing
// on standard error, and what the rules say it prints. (Files that are no
// data file are in file_messages_test.cpp; truncated files, missing files,
// loops of next_record and offsets past the end of a file are in the
// viewers' own tests.) Each test runs under ctest's TIMEOUT, so that a hang
// fails it.
#include "e2e/data_sets.h"
#include "e2e/expected_text.h"
#include "e2e/run_tool.h"
#include "fixture/fixture.h"
#include "fixture/library_fixture.h"
#include "fixture/notes_fixture.h"
#include "fixture/talk_fixture.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace zudezuv::e2e {
namespace {

namespace fs = std::filesystem;

// "-- この部屋にはつぎの人たちがいます --" in Shift-JIS, with its line end.
const std::string users_heading = "-- \x82\xb1\x82\xcc\x95\x94\x89\xae\x82\xc9\x82\xcd\x82\xc2"
                                  "\x82\xac\x82\xcc\x90\x6c\x82\xbd\x82\xbf\x82\xaa\x82\xa2\x82"
                                  "\xdc\x82\xb7 --\r\n";

// The dashes give the column widths. A shorter text is padded to its column, but a longer one is
// not cut: a file name of 40 bytes runs past its 24 columns.
const std::string dir_heading =
    "  No. File Name             Type Author   YY/MM/DD Bytes  Access Kind\r\n"
    "----- ------------------------ - -------- -------- ------- ----- --------------\r\n";
const std::string rule = "----------------------------------------\r\n";

std::string sp(std::size_t n) {
  return std::string(n, ' ');
}

// The text in what names the files and the switch, since a bare status would not tell which of
// many runs failed.
void expect_clean_run(const ToolRun& run, const std::string& what) {
  EXPECT_EQ(run.status, 0) << what;
  EXPECT_EQ(run.err, "") << what;
}

// The generator is taken by reference so that it moves on and successive files differ. The
// standard fixes the output of mt19937, so a seed gives the same bytes on every platform.
std::string random_bytes(std::mt19937& random, std::size_t n) {
  std::string bytes(n, '\0');
  for (char& c : bytes)
    c = static_cast<char>(random() & 0xFF);
  return bytes;
}

// Goes through unsigned char because char may be signed: a count byte of 0xFF would otherwise
// become a huge number instead of 255.
unsigned byte_at(std::string_view bytes, std::size_t at) {
  return static_cast<unsigned char>(bytes[at]);
}

// A counted text as %s prints it: at most `slot` bytes, up to a NUL.
std::string counted(std::string_view record, std::size_t at, std::size_t slot) {
  // The count byte stands at `at` and its text right after it. A count of 255 in a slot of 8 takes
  // 8 bytes; a NUL among them ends the text sooner, and with none find gives npos, which keeps it
  // all.
  std::string_view text = record.substr(at + 1, std::min<std::size_t>(byte_at(record, at), slot));
  return std::string(text.substr(0, text.find('\0')));
}

// The spoken lines of a line file as /TA and as /TI print them: each line
// record's text, under /TA after its prefix, worked out here from the
// record's bytes with printf.
struct SpokenLines {
  std::string with_prefixes, text_only;
};

SpokenLines spoken_lines(std::string_view line_file) {
  SpokenLines lines;
  // Records are 94 bytes long and the first is the room's header, so reading starts at the second.
  // A remainder too short for a record is left out: 3000 bytes hold 31 whole records and 86 bytes
  // over, so 30 spoken lines.
  for (std::size_t at = 94; at + 94 <= line_file.size(); at += 94) {
    std::string_view r = line_file.substr(at, 94);
    // Bytes 9 to 12 are a DOS time and date, low byte first. For 2000/10/18 15:17:56 they are 3C
    // 7A 52 29: 0x7A >> 3 is 15 hours, 1 + (2 << 3) is 17 minutes, 28 * 2 is 56 seconds, and 0x29
    // >> 1 is 20 years after 1980.
    unsigned tl = byte_at(r, 9), th = byte_at(r, 10), dl = byte_at(r, 11), dh = byte_at(r, 12);
    // Nothing is checked for range, so random bytes may give month 15 or second 62. Even then the
    // prefix takes at most 29 bytes and its NUL, and fits.
    char prefix[64];
    std::snprintf(prefix, sizeof prefix, "%04u/%02u/%02u %02u:%02u:%02u %-8s ", (dh >> 1) + 1980,
                  (dl >> 5) + ((dh & 1) << 3), dl & 0x1F, th >> 3, (tl >> 5) + ((th & 7) << 3),
                  (tl & 0x1F) * 2, counted(r, 0, 8).c_str());
    const std::string text = counted(r, 13, 80) + "\n";
    lines.with_prefixes += printed(prefix + text);
    lines.text_only += printed(text);
  }
  return lines;
}

bool ends_with(std::string_view text, std::string_view end) {
  // The size is compared first, because the subtraction would wrap round if the text were shorter
  // than the ending.
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// What holds of every listing whatever the files hold.
void expect_sound_listings(const DataSets& sets, const std::string& what) {
  // One listing for each word of every_switch, in its order, which the indexes below rely on: 1 is
  // /BI, 3 is /FI, 4 is /TA and 5 is /TI. More than six words would overrun the array.
  std::string listed[6];
  for (std::size_t i = 0; i < every_switch.size(); ++i) {
    const std::string& switch_word = every_switch[i];
    ToolRun run = sets.run(switch_word);
    expect_clean_run(run, what + ", " + switch_word);
    // Each line feed must follow a carriage return, even one that came from random bytes in a data
    // file. The test of at > 0 keeps a line feed at the very start from reading before the string.
    for (std::size_t at = run.out.find('\n'); at != std::string::npos;
         at = run.out.find('\n', at + 1))
      ASSERT_TRUE(at > 0 && run.out[at - 1] == '\r') << what << ", " << switch_word;
    // The same files must give the same bytes twice; output that picked up uninitialised memory
    // would be likely to differ.
    EXPECT_EQ(sets.run(switch_word).out, run.out) << what << ", " << switch_word << " run again";
    listed[i] = run.out;
  }
  const std::string& index = listed[1];
  // With random contents only the frame of the index is known, so just its start and its end are
  // checked.
  EXPECT_EQ(index.rfind("[ INDEX ]  ", 0), 0u) << what;
  EXPECT_TRUE(ends_with(index, "\r\n-- END --\r\n")) << what;

  const std::string& dir_form = listed[3];
  EXPECT_EQ(dir_form.rfind(dir_heading, 0), 0u) << what;
  // The directory form needs only the index file, so it must not change when the store is gone.
  // The store is renamed back afterwards to leave the data set whole.
  const std::string store = sets.path("LIB/FILER.CMP");
  fs::rename(store, store + ".away");
  EXPECT_EQ(sets.run("/FI").out, dir_form) << what << ", /FI without FILER.CMP";
  fs::rename(store + ".away", store);

  // /TI is /TA less the prefix of each spoken line: both end in the spoken
  // lines, and what comes before them is the same.
  std::ifstream file(sets.path("TALK/R1.IDX"), std::ios::binary);
  // Stream buffer iterators copy every byte; reading with >> would drop those that look like white
  // space.
  const std::string line_file((std::istreambuf_iterator<char>(file)),
                              std::istreambuf_iterator<char>());
  const SpokenLines lines = spoken_lines(line_file);
  const std::string &with_prefixes = listed[4], &text_only = listed[5];
  // These two must be ASSERTs: the lengths subtracted below are valid only if each listing really
  // ends in its spoken lines.
  ASSERT_TRUE(ends_with(with_prefixes, lines.with_prefixes)) << what;
  ASSERT_TRUE(ends_with(text_only, lines.text_only)) << what;
  EXPECT_EQ(with_prefixes.substr(0, with_prefixes.size() - lines.with_prefixes.size()),
            text_only.substr(0, text_only.size() - lines.text_only.size()))
      << what;
}

TEST(HostileFiles, RandomBytesInEveryFile) {
  std::mt19937 random(20240601); // fixed: every run tries the same bytes
  // The small size gives a few records, the large one more than 65,535 bytes, beyond what a 16-bit
  // offset reaches.
  for (std::size_t size : {3000, 150000}) {
    for (const std::string& file : data_set_files) {
      // A fresh set for each file keeps the others sound, so a failure points to the one that was
      // filled. After the loop all files are filled at once.
      DataSets sets;
      fixture::write_file(sets.path(file), random_bytes(random, size));
      expect_sound_listings(sets, file + " of " + std::to_string(size) + " random bytes");
    }
    DataSets sets;
    for (const std::string& file : data_set_files)
      fixture::write_file(sets.path(file), random_bytes(random, size));
    expect_sound_listings(sets, "every file of " + std::to_string(size) + " random bytes");
  }
}

TEST(HostileFiles, CountsOf255AreCutAtTheirSlots) {
  // Each text fills its slot exactly, so reading one byte too many would show in the output.
  const std::string title(40, 'T'), id(8, 'I'), name(16, 'n');
  fixture::TempDir notes;
  // The fixture writes true counts, then u8 overwrites the count bytes with 255. The title's count
  // is at 0 with its 40 bytes at 1 to 40, the author's id at 45 and the name at 54.
  fixture::write_note_file_set(
      notes.path, "N",
      {fixture::base_note_entry(0).bytes,
       fixture::note_record({.title = title, .author_id = id, .author_name = name, .kind = "Bas"})
           .u8(0, 255)
           .u8(45, 255)
           .u8(54, 255)
           .u8(79, 255)
           .bytes,
       ""});
  notes.write("ALIAS.BBS", "");
  notes.write("N.MSG", "");
  ToolRun index = run_zudezuv({"/BI", "N", notes.dir(), notes.dir()});
  expect_clean_run(index, "/BI");
  // The empty N.MSG leaves the title blank, and with no entry in ALIAS.BBS the set's own name
  // stands in the brackets.
  EXPECT_EQ(index.out, "[ INDEX ]    (N)\r\n"
                       "Num__  Date____  Res  Sender__  Title____________________\r\n"
                       "    1  80/01/01    0  " +
                           id + "  " + title + "\r\n-- END --\r\n");
  ToolRun all = run_zudezuv({"/BA", "N", notes.dir(), notes.dir()});
  expect_clean_run(all, "/BA");
  EXPECT_EQ(all.out, "Note 1         (N)\r\n"
                     "[ BASENOTE ]\r\n"
                     "Title: " +
                         title +
                         "\r\n"
                         "Bytes: 0       Date : 12:00am  1/ 1/80  Author: " +
                         id + " (" + name + ")\r\n\r\n\r\n");

  fixture::TempDir library;
  const std::string filename(40, 'F'), desc(68, 'd'), kind(12, 'k');
  // "XY" and "UNUSE" lie directly behind two slots: the file name fills bytes 4 to 43 and the kind
  // 154 to 165. A count followed past its slot would print them.
  library.write("FILER.IDX", fixture::library_record({.number = 1,
                                                      .type = 'T',
                                                      .filename = filename,
                                                      .author_id = id,
                                                      .author_name = name,
                                                      .desc = desc,
                                                      .kind = kind})
                                 .raw(44, "XY")
                                 .raw(166, "UNUSE")
                                 .u8(3, 255)
                                 .u8(48, 255)
                                 .u8(57, 255)
                                 .u8(82, 255)
                                 .u8(153, 255));
  library.write("FILER.CMP", "");
  ToolRun dir_form = run_zudezuv({"/FI", library.dir()});
  expect_clean_run(dir_form, "/FI");
  // No date was given to the record; month 0 and day 0 are printed as they are, not corrected.
  EXPECT_EQ(dir_form.out, dir_heading + "    1 " + filename + " T " + id +
                              " 80/00/00       0     0 " + kind + "\r\n      Desc: " + desc +
                              "\r\n");
  ToolRun browse_form = run_zudezuv({"/FA", library.dir()});
  expect_clean_run(browse_form, "/FA");
  EXPECT_EQ(browse_form.out, rule + "Number  :     1\r\nFilename: " + filename + "\r\nKind    : " +
                                 kind + "\r\nSize    : 0\r\nAuthor  : " + id + " (" + name +
                                 ")\r\nDate    : 80/00/00\r\nStamp   : 80/00/00 00:00:00\r\n"
                                 "Access  :     0\r\nDesc.   : " +
                                 desc + "\r\n" + rule + "Description:\r\n\r\n");

  fixture::TempDir talk;
  const std::string room_title(80, 't'), label(7, 'l'), user_id(12, 'u'), speaker(8, 's'),
      text(80, 'x');
  // "JUNK" again marks the first byte behind a slot, here the label's, which fills bytes 1 to 7.
  // The user's flags 0x07 print as SLK; the next test has 0 and gets three blanks.
  fixture::write_talk_room(
      talk.path, "1",
      fixture::join(
          {fixture::talk_room_header(room_title).u8(13, 255),
           fixture::talk_line(speaker, {2000, 10, 18, 15, 17, 56}, text).u8(0, 255).u8(13, 255)}),
      fixture::join({fixture::talk_user_header(label).raw(8, "JUNK").u8(0, 255),
                     fixture::talk_user(user_id, name, 0x07).u8(0, 255).u8(13, 255)}));
  ToolRun room = run_zudezuv({"/TA", "1", talk.dir()});
  expect_clean_run(room, "/TA");
  EXPECT_EQ(room.out, "Room [1] : " + label + " ; Title \"" + room_title + "\" (1 lines.)\r\n" +
                          users_heading + user_id + "    [" + name + "]  SLK" + sp(4) +
                          "    1 Users.\r\n\r\n2000/10/18 15:17:56 " + speaker + " " + text +
                          "\r\n");
}

TEST(HostileFiles, TextsKeep0x1AAndEndAtTheirFirstNul) {
  using namespace std::string_literals;
  fixture::TempDir notes;
  // The s suffix keeps what follows a NUL, which a plain literal would lose on the way into a
  // string. Some literals are split after \x1A because a following b or a would be read as a
  // further hexadecimal digit.
  fixture::write_note_file_set(
      notes.path, "N",
      fixture::lay_out_notes({{{.title = "T\x1At\0x"s,
                                .author_id = "I\x1A\0z"s,
                                .author_name = "n\x1A\0q"s,
                                .kind = "Bas",
                                .response_count = 1,
                                .next_record = 1},
                               "a\x1A"
                               "b\0c\r\n\x1A\r\n\0\r\n"s},
                              {{.title = "S\x1A\0s"s, .kind = "R\x1A\0"s}, "\x1A"}},
                             {0}));
  notes.write("N.MSG", "Bo\x1A"
                       "ard\0junk\r\n"s);
  // The second line must match N although bytes follow its NUL, so names are cut before they are
  // compared.
  notes.write("ALIAS.BBS", "Dis\x1Aplay\0x\r\nN\0tail\r\n"s);
  ToolRun index = run_zudezuv({"/BI", "N", notes.dir(), notes.dir()});
  expect_clean_run(index, "/BI");
  EXPECT_EQ(index.out, "[ INDEX ]  Bo\x1A"
                       "ard  (Dis\x1Aplay)\r\n"
                       "Num__  Date____  Res  Sender__  Title____________________\r\n"
                       "    1  80/01/01    1  I\x1A  T\x1At\r\n"
                       "-- END --\r\n");
  ToolRun all = run_zudezuv({"/BA", "N", notes.dir(), notes.dir()});
  expect_clean_run(all, "/BA");
  // The body is cut line by line: "c" is lost after the NUL in the first line, and the third line
  // becomes empty, but later lines still print. The size stays that of the stored text, 13 bytes.
  EXPECT_EQ(all.out, "Note 1       Bo\x1A"
                     "ard  (Dis\x1Aplay)\r\n"
                     "[ BASENOTE with   1Res ]\r\n"
                     "Title: T\x1At\r\n"
                     "Bytes: 13      Date : 12:00am  1/ 1/80  Author: I\x1A (n\x1A)\r\n"
                     "\r\n"
                     "a\x1A"
                     "b\r\n\x1A\r\n\r\n"
                     "\r\n"
                     "Note 1       Bo\x1A"
                     "ard  (Dis\x1Aplay)\r\n"
                     "[ R\x1A ]\r\n"
                     "Title: T\x1At\r\n"
                     "Subject: S\x1A\r\n"
                     "Bytes: 1       Date : 12:00am  1/ 1/80  Author:  ()\r\n"
                     "\r\n"
                     "\x1A\r\n"
                     "\r\n");

  fixture::TempDir library;
  fixture::write_library_files(library.path, fixture::lay_out_library({{
                                                 .number = 1,
                                                 .type = '\x1A',
                                                 .filename = "F\x1A\0x"s,
                                                 .author_id = "I\x1A\0"s,
                                                 .author_name = "n\x1A\0"s,
                                                 .desc = "d\x1A\0e"s,
                                                 .kind = "k\x1A\0"s,
                                                 .description = "D\x1A\0E\r\n\x1A"s,
                                             }}));
  ToolRun dir_form = run_zudezuv({"/FI", library.dir()});
  expect_clean_run(dir_form, "/FI");
  // Padding is worked out on the cut text: two bytes of file name and 22 blanks make the 24
  // columns.
  EXPECT_EQ(dir_form.out, dir_heading + "    1 F\x1A" + sp(22) + " \x1A I\x1A" + sp(6) +
                              " 80/00/00       0     0 k\x1A\r\n      Desc: d\x1A\r\n");
  ToolRun browse_form = run_zudezuv({"/FA", library.dir()});
  expect_clean_run(browse_form, "/FA");
  // Unlike the fields above it and unlike a note's body, the description is copied whole, so its
  // NUL and the E after it do appear.
  EXPECT_EQ(browse_form.out,
            rule +
                "Number  :     1\r\nFilename: F\x1A\r\nKind    : k\x1A\r\nSize    : 0\r\n"
                "Author  : I\x1A (n\x1A)\r\nDate    : 80/00/00\r\nStamp   : 80/00/00 00:00:00\r\n"
                "Access  :     0\r\nDesc.   : d\x1A\r\n" +
                rule + "Description:\r\nD\x1A\0E\r\n\x1A\r\n"s);

  fixture::TempDir talk;
  fixture::write_talk_room(
      talk.path, "1",
      fixture::join({fixture::talk_room_header("L\x1A\0x"s),
                     fixture::talk_line("s\x1A\0"s, {2000, 10, 18, 15, 17, 56}, "t\x1A\0u"s)}),
      fixture::join(
          {fixture::talk_user_header("l\x1A\0"s), fixture::talk_user("u\x1A\0"s, "N\x1A\0n"s, 0)}));
  ToolRun room = run_zudezuv({"/TA", "1", talk.dir()});
  expect_clean_run(room, "/TA");
  EXPECT_EQ(room.out, "Room [1] : l\x1A     ; Title \"L\x1A\" (1 lines.)\r\n" + users_heading +
                          "u\x1A      " + "    [N\x1A]" + sp(12) + "  " + sp(3) + sp(4) +
                          "    1 Users.\r\n\r\n2000/10/18 15:17:56 s\x1A       t\x1A\r\n");
}

// The note index at its largest: 32,768 records (numbers 0 to 32,767), each
// linked to the next and the last back to record 1, so that a thread from
// record 0 lists every record once and a thread from 32,767 all but record 0.
TEST(HostileFiles, RecordNumbersAtTheirLimits) {
  constexpr int records = 32768;
  std::vector<fixture::Note> notes;
  // The last record links to 1, not 0, so that the chain closes without returning to its start.
  // All are marked deleted, which keeps each to two short lines of output.
  for (int i = 0; i < records; ++i)
    notes.push_back({{.title = "R" + std::to_string(i),
                      .kind = "Bas",
                      .next_record = i + 1 < records ? i + 1 : 1,
                      .deleted = 1}});
  fixture::TempDir dir;
  // The three index entries start threads at the lowest 16-bit number, at 0 and at the highest.
  // The negative one names no record and is passed over without a message.
  fixture::write_note_file_set(dir.path, "N", fixture::lay_out_notes(notes, {-32768, 0, 32767}));
  dir.write("ALIAS.BBS", "");
  dir.write("N.MSG", "");

  std::string expected;
  auto deleted = [&](int record) {
    expected += "Bas:R" + std::to_string(record) + "  Author  ()\r\nDeleted.\r\n";
  };
  // The first thread runs from 0 to 32,767 and stops there, since the next record, 1, has already
  // been listed.
  for (int i = 0; i < records; ++i)
    deleted(i);
  // The second starts at 32,767, goes on to 1 and ends after 32,766, whose link leads back to the
  // start. Records listed in the first thread appear again, so what has been seen is remembered
  // for one thread only.
  deleted(records - 1);
  for (int i = 1; i < records - 1; ++i)
    deleted(i);
  ToolRun all = run_zudezuv({"/BA", "N", dir.dir(), dir.dir()});
  expect_clean_run(all, "/BA");
  EXPECT_EQ(all.out, expected);

  ToolRun index = run_zudezuv({"/BI", "N", dir.dir(), dir.dir()});
  expect_clean_run(index, "/BI");
  // The index shows only the record that starts each thread, so the long chains add no rows, and
  // the negative entry has none either.
  EXPECT_EQ(index.out, "[ INDEX ]    (N)\r\n"
                       "Num__  Date____  Res  Sender__  Title____________________\r\n"
                       "    1  80/01/01    0    R0\r\n"
                       "    1  80/01/01    0    R32767\r\n"
                       "-- END --\r\n");
}

} // namespace
} // namespace zudezuv::e2e
