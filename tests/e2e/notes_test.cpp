/*
 * Checks the two listings of a note file set, /BA with the notes in full and /BI with one line for
 * the head of a thread, against expected texts written with plain \n and passed through printed.
 * The set consists of N.BAS, which names the first record of each thread, N.IDX, whose records
 * link to one another, and N.CMP with the texts. Most tests lay these out with lay_out_notes, put
 * them on disk through Board, and run and compare in expect_listing. The tests of missing files,
 * display names and titles build their directories by hand, because Board writes a complete set.
 */
#include "e2e/expected_text.h"
#include "e2e/run_tool.h"
#include "fixture/fixture.h"
#include "fixture/notes_fixture.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zudezuv::e2e {
namespace {

using fixture::Note;
using fixture::NoteFields;
using fixture::NoteFileBytes;

// A note file set N in BBS/ with its alias list in OTHERS/.
struct Board {
  // The directory has to last as long as the runs. In expect_listing(Board(...), ...) the
  // temporary Board lives until the whole call is over, which covers the run.
  fixture::TempDir root;

  // The first line of the title file is the "Board" of the headings. The alias list holds pairs of
  // lines, the display name first, so the name N is shown as "Display".
  explicit Board(const NoteFileBytes& files, std::string_view title_file = "Board\r\n",
                 std::string_view alias_list = "Display\r\nN\r\n") {
    fixture::write_note_file_set(root.path / "BBS", "N", files);
    root.write("BBS/N.MSG", title_file);
    root.write("OTHERS/ALIAS.BBS", alias_list);
  }

  // The tool takes the directory of the note files before that of the alias list, both with a
  // closing slash.
  ToolRun run(const std::string& switch_word, const std::string& name = "N") const {
    return run_zudezuv({switch_word, name, root.dir() + "BBS/", root.dir() + "OTHERS/"});
  }
};

// `missing`: the files of the board's BBS directory the run must name as
// not found.
void expect_listing(const Board& board, const std::string& switch_word, std::string_view expected,
                    const std::vector<std::string>& missing = {}) {
  // The output is compared even when files are missing: the tool goes on with what it has and
  // reports the loss through status 3 and the error text.
  ToolRun run = board.run(switch_word);
  std::vector<std::string> paths;
  for (const std::string& name : missing)
    paths.push_back(board.root.dir() + "BBS/" + name);
  EXPECT_EQ(run.status, missing.empty() ? 0 : 3);
  EXPECT_EQ(run.err, not_found(paths));
  EXPECT_EQ(run.out, printed(expected)) << switch_word;
}

// Three threads: one with two responses, a closed one that is also author
// write only, and one that is author write only. Record 0 is a base note.
NoteFileBytes three_threads() {
  // The list at the end holds the head record of each thread. next_record chains the others: 0, 1,
  // 2, then 3, 4, then 5 alone. A next_record of 0 ends a thread and does not lead to record 0, or
  // Welcome would turn up again after "Why?". note_number counts from 0 in base notes and from 1
  // in responses.
  return fixture::lay_out_notes(
      {
          {{.title = "Welcome",
            .year = 2000,
            .month = 1,
            .day = 2,
            .hours = 0,
            .minutes = 5,
            .author_id = "SYSOP",
            .author_name = "Sysop",
            .kind = "Bas",
            .response_count = 2,
            .next_record = 1,
            .note_number = 0},
           "Hello.\r\nSecond line\r\n"},
          {{.title = "Re: Welcome",
            .year = 1996,
            .month = 4,
            .day = 7,
            .hours = 13,
            .minutes = 5,
            .seconds = 44,
            .author_id = "KIV00012",
            .author_name = "Taro",
            .kind = "Res",
            .next_record = 2,
            .note_number = 1},
           "Thanks"},
          {{.title = "Re: Re: Welcome",
            .year = 1996,
            .month = 12,
            .day = 25,
            .hours = 12,
            .author_id = "KIV00013",
            .author_name = "Hanako",
            .kind = "Res",
            .next_record = 0,
            .note_number = 2},
           "A\r\n\r\nB"},
          {{.title = "Rules",
            .year = 1997,
            .month = 10,
            .day = 31,
            .hours = 23,
            .minutes = 59,
            .author_id = "SYSOP",
            .author_name = "Sysop",
            .kind = "Bas",
            .response_count = 1,
            .next_record = 4,
            .note_number = 1,
            .closed = 1,
            .author_write_only = 1},
           ""},
          {{.title = "Why?",
            .year = 1997,
            .month = 11,
            .day = 1,
            .hours = 11,
            .minutes = 0,
            .author_id = "GUEST",
            .author_name = "",
            .kind = "Res",
            .next_record = 0,
            .note_number = 1},
           "A\rB\nC\r\n"},
          {{.title = "Notices",
            .year = 1998,
            .month = 3,
            .day = 9,
            .hours = 9,
            .minutes = 30,
            .author_id = "SYSOP",
            .author_name = "Sysop",
            .kind = "Bas",
            .response_count = 0,
            .next_record = 0,
            .note_number = 2,
            .author_write_only = 1},
           "x"},
      },
      {0, 3, 5});
}

// Responses take the note number, the title, the response count and the closed mark from their
// base note: "Why?" has no closed mark of its own. Base notes are printed one higher than stored,
// so note_number 0 is Note 1. A note that is both closed and author write only shows "(Closed)"
// alone.
TEST(NoteListing, FullListingShowsEveryNoteOfEachThread) {
  // Hours go onto a 12-hour clock: 0:05 is 12:05am, 12:00 is 12:00pm and 13:05 is 1:05pm. Bytes is
  // the stored length with its line ends, 6 + 2 + 11 + 2 = 21 for Welcome. In the text a lone CR
  // stays and a lone LF is dropped, so A CR B LF C comes out as A CR BC. A last line without CR LF
  // gets a line end.
  expect_listing(Board(three_threads()), "/BA",
                 "Note 1       Board  (Display)\n"
                 "[ BASENOTE with   2Res ]\n"
                 "Title: Welcome\n"
                 "Bytes: 21      Date : 12:05am  1/ 2/00  Author: SYSOP (Sysop)\n"
                 "\n"
                 "Hello.\n"
                 "Second line\n"
                 "\n"
                 "Note 1       Board  (Display)\n"
                 "[ RESPONSE:   1 of   2 ]\n"
                 "Title: Welcome\n"
                 "Subject: Re: Welcome\n"
                 "Bytes: 6       Date : 1:05pm  4/ 7/96  Author: KIV00012 (Taro)\n"
                 "\n"
                 "Thanks\n"
                 "\n"
                 "Note 1       Board  (Display)\n"
                 "[ RESPONSE:   2 of   2 ]\n"
                 "Title: Welcome\n"
                 "Subject: Re: Re: Welcome\n"
                 "Bytes: 6       Date : 12:00pm  12/25/96  Author: KIV00013 (Hanako)\n"
                 "\n"
                 "A\n"
                 "\n"
                 "B\n"
                 "\n"
                 "Note 2       Board  (Display)\n"
                 "[ BASENOTE with   1Res ]         (Closed)\n"
                 "Title: Rules\n"
                 "Bytes: 0       Date : 11:59pm  10/31/97  Author: SYSOP (Sysop)\n"
                 "\n"
                 "\n"
                 "Note 2       Board  (Display)\n"
                 "[ RESPONSE:   1 of   1 ]         (Closed)\n"
                 "Title: Rules\n"
                 "Subject: Why?\n"
                 "Bytes: 7       Date : 11:00am  11/ 1/97  Author: GUEST ()\n"
                 "\n"
                 "A\rBC\n"
                 "\n"
                 "Note 3       Board  (Display)\n"
                 "[ BASENOTE ]         (Author write only)\n"
                 "Title: Notices\n"
                 "Bytes: 1       Date : 9:30am  3/ 9/98  Author: SYSOP (Sysop)\n"
                 "\n"
                 "x\n"
                 "\n");
}

TEST(NoteListing, IndexShowsTheHeadOfEachThreadOnly) {
  // A closed thread has a % in the first column, while author write only leaves no mark here.
  // Dates run year, month, day, unlike those of /BA.
  expect_listing(Board(three_threads()), "/BI",
                 "[ INDEX ]  Board  (Display)\n"
                 "Num__  Date____  Res  Sender__  Title____________________\n"
                 "    1  00/01/02    2  SYSOP  Welcome\n"
                 "%   2  97/10/31    1  SYSOP  Rules\n"
                 "    3  98/03/09    0  SYSOP  Notices\n"
                 "-- END --\n");
}

// Threads that exercise BaseNoteContext: a first thread that begins with a
// response, deleted notes, and notes of a third kind.
NoteFileBytes context_threads() {
  // The threads are record 0, record 1, and the chain from 2 to 7. Gone and Odd carry response
  // counts of 1 and 9, which would show up in later responses if either note were taken for the
  // base note. `deleted` is set to 1 and to 0xFF, and both count as deleted. The kind "bas" in
  // small letters is neither "Bas" nor "Res".
  return fixture::lay_out_notes(
      {
          {{.title = "Orphan",
            .author_id = "A",
            .author_name = "a",
            .kind = "Res",
            .note_number = 3},
           ""},
          {{.title = "Kept",
            .author_id = "B",
            .author_name = "b",
            .kind = "Bas",
            .response_count = 2,
            .note_number = 4,
            .closed = 1},
           ""},
          {{.title = "Gone",
            .author_id = "C",
            .author_name = "c",
            .kind = "Bas",
            .response_count = 1,
            .next_record = 3,
            .note_number = 5,
            .deleted = 1,
            .closed = 0},
           "never read"},
          {{.title = "Re: Gone",
            .author_id = "D",
            .author_name = "d",
            .kind = "Res",
            .next_record = 4,
            .note_number = 1},
           ""},
          {{.title = "Re: Re: Gone",
            .author_id = "E",
            .author_name = "e",
            .kind = "Res",
            .next_record = 5,
            .note_number = 2,
            .deleted = 0xFF},
           ""},
          {{.title = "Again",
            .author_id = "F",
            .author_name = "f",
            .kind = "Res",
            .next_record = 6,
            .note_number = 3,
            .deleted = 1},
           ""},
          {{.title = "Odd",
            .author_id = "G",
            .author_name = "g",
            .kind = "bas",
            .response_count = 9,
            .next_record = 7,
            .note_number = 8},
           ""},
          {{.title = "After odd",
            .author_id = "H",
            .author_name = "h",
            .kind = "Res",
            .note_number = 4},
           ""},
      },
      {0, 1, 2});
}

// Before a base note has been shown, the number and the response count are 0 and the title is
// empty, hence "3 of 0" for Orphan. Kept then sets Note 5, 2 responses and closed, and this holds
// across the border between threads. Gone is deleted and does not replace it. Odd is printed with
// its kind in the brackets and does not replace it either, so After odd is "4 of 2".
TEST(NoteListing, ResponsesShowTheLastBaseNoteShownInFull) {
  // A deleted note gives its kind, title and author and the word "Deleted.", with neither its text
  // nor an empty line after it.
  expect_listing(Board(context_threads()), "/BA",
                 "Note 0       Board  (Display)\n"
                 "[ RESPONSE:   3 of   0 ]\n"
                 "Title: \n"
                 "Subject: Orphan\n"
                 "Bytes: 0       Date : 12:00am  1/ 1/80  Author: A (a)\n"
                 "\n"
                 "\n"
                 "Note 5       Board  (Display)\n"
                 "[ BASENOTE with   2Res ]         (Closed)\n"
                 "Title: Kept\n"
                 "Bytes: 0       Date : 12:00am  1/ 1/80  Author: B (b)\n"
                 "\n"
                 "\n"
                 "Bas:Gone  Author C (c)\n"
                 "Deleted.\n"
                 "Note 5       Board  (Display)\n"
                 "[ RESPONSE:   1 of   2 ]         (Closed)\n"
                 "Title: Kept\n"
                 "Subject: Re: Gone\n"
                 "Bytes: 0       Date : 12:00am  1/ 1/80  Author: D (d)\n"
                 "\n"
                 "\n"
                 "Res:Re: Re: Gone  Author E (e)\n"
                 "Deleted.\n"
                 "Res:Again  Author F (f)\n"
                 "Deleted.\n"
                 "Note 5       Board  (Display)\n"
                 "[ bas ]         (Closed)\n"
                 "Title: Kept\n"
                 "Subject: Odd\n"
                 "Bytes: 0       Date : 12:00am  1/ 1/80  Author: G (g)\n"
                 "\n"
                 "\n"
                 "Note 5       Board  (Display)\n"
                 "[ RESPONSE:   4 of   2 ]         (Closed)\n"
                 "Title: Kept\n"
                 "Subject: After odd\n"
                 "Bytes: 0       Date : 12:00am  1/ 1/80  Author: H (h)\n"
                 "\n"
                 "\n");
}

TEST(NoteListing, IndexListsEveryHeadRecordWhateverItsKindOrState) {
  // A line is made from its head record alone, with nothing carried over from earlier ones. Orphan
  // is numbered 3 + 1 = 4 although it is a response, and Gone is listed although it is deleted.
  // Only Kept has the % because only its own closed field is set.
  expect_listing(Board(context_threads()), "/BI",
                 "[ INDEX ]  Board  (Display)\n"
                 "Num__  Date____  Res  Sender__  Title____________________\n"
                 "    4  80/01/01    0  A  Orphan\n"
                 "%   5  80/01/01    2  B  Kept\n"
                 "    6  80/01/01    1  C  Gone\n"
                 "-- END --\n");
}

// Deleted notes print two lines each, which keeps the walks short to read.
NoteFields walked(const char* title, int next_record) {
  // note_number and the date keep their defaults, so the index shows 1 and 80/01/01 for these
  // notes.
  return {.title = title,
          .author_id = "ID",
          .author_name = "nm",
          .kind = "Bas",
          .next_record = next_record,
          .deleted = 1};
}

TEST(NoteListing, ThreadsEndAtALoopAndAtARecordNotReadWhole) {
  // Taking the heads in order: 0 goes on to 1 and 2 and stops where 2 points back to 1. Then -1
  // and 99 name no record and give nothing. 3 points to itself and is listed once, and 4 points
  // past the end. 1 lists One and Two again, since the records already seen count within one
  // thread only. 5 is cut short and is not listed.
  NoteFileBytes files = fixture::lay_out_notes(
      {
          {walked("Loop", 1), ""},
          {walked("One", 2), ""},
          {walked("Two", 1), ""}, // back to One
          {walked("Self", 3), ""},
          {walked("Lost", 99), ""}, // past the end of the note index
          {walked("Short", 0), ""},
      },
      {0, -1, 99, 3, 4, 1, 5});
  // Records are 105 bytes long, so six whole ones would take 630 bytes and this leaves 629.
  files.idx.resize(5 * 105 + 104); // the last record is one byte short
  Board board(files);
  expect_listing(board, "/BA",
                 "Bas:Loop  Author ID (nm)\nDeleted.\n"
                 "Bas:One  Author ID (nm)\nDeleted.\n"
                 "Bas:Two  Author ID (nm)\nDeleted.\n"
                 "Bas:Self  Author ID (nm)\nDeleted.\n"
                 "Bas:Lost  Author ID (nm)\nDeleted.\n"
                 "Bas:One  Author ID (nm)\nDeleted.\n" // a later thread may list a record again
                 "Bas:Two  Author ID (nm)\nDeleted.\n");
  // Heads without a whole record, here -1, 99 and 5, are left out and leave no gap. The links play
  // no part in the index, so the loops do not matter to it.
  expect_listing(board, "/BI",
                 "[ INDEX ]  Board  (Display)\n"
                 "Num__  Date____  Res  Sender__  Title____________________\n"
                 "    1  80/01/01    0  ID  Loop\n"
                 "    1  80/01/01    0  ID  Self\n"
                 "    1  80/01/01    0  ID  Lost\n"
                 "    1  80/01/01    0  ID  One\n"
                 "-- END --\n");
}

TEST(NoteListing, IndexFieldsKeepTheirWidthsAndSigns) {
  Board board(fixture::lay_out_notes(
      {
          {{.title = "Big",
            .year = 2107,
            .month = 12,
            .day = 31,
            .author_id = "12345678",
            .response_count = 1234,
            .note_number = 9999},
           ""},
          {{.title = "Neg",
            .year = 1999,
            .month = 9,
            .day = 9,
            .author_id = "X",
            .response_count = -1,
            .note_number = -1},
           ""},
      },
      {0, 1}));
  // Numbers go up by one on output: 9999 becomes 10000, one digit more than the 4 places after the
  // mark column, and -1 becomes 0. The response count has 3 places, which 1234 overruns. Nothing
  // is cut; the rest of the row moves to the right.
  expect_listing(board, "/BI",
                 "[ INDEX ]  Board  (Display)\n"
                 "Num__  Date____  Res  Sender__  Title____________________\n"
                 " 10000  07/12/31  1234  12345678  Big\n"
                 "    0  99/09/09   -1  X  Neg\n"
                 "-- END --\n");
}

TEST(NoteListing, TextIsWhatTheNoteTextFileHoldsForTheNote) {
  // 65535 is the greatest length that fits in 16 bits.
  const std::string long_line(65535, 'L');
  // The count is given because the string holds a NUL, at which a plain literal would end. The 9
  // bytes run up to the CR after E, which is printed as an ordinary line end.
  const std::string nul_text("AB\0CD\r\nE\r\n", 9);
  // SECRET CR LF at 0, the text with a NUL at 8, the long line at 17, XY at
  // the very end.
  const std::uint32_t nul_at = 8, long_at = 17, tail_at = long_at + 65535 + 2;
  // Offsets and lengths are set by hand and the texts left empty, because the text file is
  // replaced as a whole below.
  NoteFileBytes files = fixture::lay_out_notes(
      {
          {{.title = "Whole", .kind = "Bas", .text_offset = 0, .text_length = 8}, ""},
          {{.title = "Tail", .kind = "Bas", .text_offset = tail_at, .text_length = 20}, ""},
          {{.title = "Beyond", .kind = "Bas", .text_offset = 100000, .text_length = 5}, ""},
          {{.title = "Nul", .kind = "Bas", .text_offset = nul_at, .text_length = 9}, ""},
          {{.title = "High", .kind = "Bas", .text_offset = 0, .text_length = 0x10003}, ""},
          {{.title = "Longest", .kind = "Bas", .text_offset = long_at, .text_length = 0x1FFFF}, ""},
      },
      {0, 1, 2, 3, 4, 5});
  // Has to agree with the offsets above: 8 bytes for SECRET, 9 for the text with the NUL, then
  // 65535 + 2. This puts XY at 65554 and the end of the file at 65556.
  files.cmp = "SECRET\r\n" + nul_text + long_line + "\r\n" + "XY";

  // One note in full, as printed with the lines of its text.
  auto note = [](std::string_view title, std::string_view bytes, std::string_view lines) {
    // `bytes` comes padded to the 8 places of its column, and `lines` with its line ends. The
    // number is 1 for all of these notes, as note_number is not set.
    return fixture::join({"Note 1       Board  (Display)\n[ BASENOTE ]\nTitle: ", title,
                          "\nBytes: ", bytes, "Date : 12:00am  1/ 1/80  Author:  ()\n\n", lines,
                          "\n"});
  };
  Board board(files);
  // Bytes shows the stored length even where the file holds less: Tail asks for 20 and prints the
  // 2 that are left. Beyond starts at 100000, after the end, and has no text. Of a length the low
  // 16 bits count, so 0x10003 is 3 and prints SEC, and 0x1FFFF is 65535. Offsets are not cut in
  // this way, or the XY at 65554 would not be found.
  expect_listing(board, "/BA",
                 note("Whole", "8       ", "SECRET\n") +
                     note("Tail", "20      ", "XY\n") +   // no stale "CRET" from the note before
                     note("Beyond", "5       ", "") +     //
                     note("Nul", "9       ", "AB\nE\n") + // a line prints up to its NUL
                     note("High", "3       ", "SEC\n") +
                     note("Longest", "65535   ", long_line + "\n"));

  // This changes the board, so it has to come after the run that needs the texts. Without N.CMP
  // the heads stay the same, stored lengths included, and just the lines of text are gone.
  std::filesystem::remove(board.root.path / "BBS/N.CMP");
  expect_listing(board, "/BA",
                 note("Whole", "8       ", "") + note("Tail", "20      ", "") +
                     note("Beyond", "5       ", "") + note("Nul", "9       ", "") +
                     note("High", "3       ", "") + note("Longest", "65535   ", ""),
                 {"N.CMP"});
}

TEST(NoteListing, MissingOrShortFilesListWhatIsThere) {
  // The note is deleted because such a note prints from its index record alone. /BA thus has
  // something to show although N.CMP is missing in all of the cases below.
  const NoteFileBytes one = fixture::lay_out_notes(
      {{{.title = "T", .author_id = "I", .kind = "Bas", .deleted = 1}, ""}}, {0});
  const std::string headings = "[ INDEX ]  Board  (Display)\n"
                               "Num__  Date____  Res  Sender__  Title____________________\n";
  const std::string index_line = "    1  80/01/01    0  I  T\n";
  const std::string deleted = "Bas:T  Author I ()\nDeleted.\n";
  // An entry of the base-note table takes 6 bytes: 13 bytes are two entries and a byte left over,
  // and 5 bytes are none. In the 13-byte case both entries name the same record, so it is listed
  // twice.
  struct Case {
    const char* what;
    NoteFileBytes files;
    // The expected output of /BI and of /BA.
    std::string index, all;
  } cases[] = {
      {"no files", {}, headings + "-- END --\n", ""},
      {"base-note table of 13 bytes: two entries",
       {one.bas + one.bas + "\x01", one.idx, ""},
       headings + index_line + index_line + "-- END --\n",
       deleted + deleted},
      {"base-note table of 5 bytes: none",
       {one.bas.substr(0, 5), one.idx, ""},
       headings + "-- END --\n",
       ""},
      {"no note index", {one.bas, "", ""}, headings + "-- END --\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Board is of no use here, because files have to be removed between writing the set and
    // running the tool.
    fixture::TempDir root;
    fixture::write_note_file_set(root.path / "BBS", "N", c.files);
    std::vector<std::string> missing_from_index, missing_from_all; // /BI does not read N.CMP
    for (const char* ext : {".BAS", ".IDX", ".CMP"}) { // an empty file stands for a missing one
      const std::string path = root.dir() + "BBS/N" + ext;
      if (std::filesystem::file_size(path) == 0) {
        std::filesystem::remove(path);
        missing_from_all.push_back(path);
        // Converted to std::string first, since two character pointers would be compared by
        // address and not by content.
        if (std::string(ext) != ".CMP")
          missing_from_index.push_back(path);
      }
    }
    // These two are there in every case, so the headings read "Board" and "Display" whatever note
    // files are missing.
    root.write("BBS/N.MSG", "Board\r\n");
    root.write("OTHERS/ALIAS.BBS", "Display\r\nN\r\n");
    // Both runs work on the same directory and differ in the files they miss: with no files at
    // all, /BI names two and /BA three. The tuples hold pointers, which saves copying the expected
    // texts.
    for (auto [word, expected, missing] : {std::tuple{"/BI", &c.index, &missing_from_index},
                                           std::tuple{"/BA", &c.all, &missing_from_all}}) {
      ToolRun run = run_zudezuv({word, "N", root.dir() + "BBS/", root.dir() + "OTHERS/"});
      EXPECT_EQ(run.out, printed(*expected)) << word;
      EXPECT_EQ(run.err, not_found(*missing)) << word;
      EXPECT_EQ(run.status, missing->empty() ? 0 : 3) << word;
    }
  }
}

// The first line of /BI, "[ INDEX ]  %s  (%s)", on a note file set without
// records.
std::string index_heading(const fixture::TempDir& root, const std::string& name) {
  // Status and error text are left unchecked, because the note files are absent and only the
  // heading matters here. If the output has no CR LF, find returns npos and substr gives the whole
  // of it.
  ToolRun run = run_zudezuv({"/BI", name, root.dir() + "BBS/", root.dir() + "OTHERS/"});
  return run.out.substr(0, run.out.find("\r\n"));
}

TEST(NoteListing, DisplayNameComesFromTheFirstMatchingPairOfTheAliasList) {
  const std::string long_line(300, 'D');
  // The list is read two lines at a time, the display name and then the name to compare. In
  // "pairs, not lines" the pairs are SAMPLE with OTHER and x with SAMPLE; the SAMPLE that opens
  // the first pair is no match, so the result is x. Without a match the typed name is shown in
  // upper case.
  struct Case {
    const char* what;
    std::string alias_list; // empty: no alias list
    std::string name;
    std::string display;
  } cases[] = {
      {"no alias list: the name upper-cased", "", "sample_1", "SAMPLE_1"},
      {"second line compared upper-cased, first kept as stored", "cHaT Room\r\nsample\r\n",
       "SaMpLe", "cHaT Room"},
      {"the first pair wins", "First\r\nSAMPLE\r\nSecond\r\nSAMPLE\r\n", "sample", "First"},
      {"pairs, not lines", "SAMPLE\r\nOTHER\r\nx\r\nSAMPLE\r\n", "sample", "x"},
      {"an empty line ends the lookup", "A\r\nX\r\n\r\nB\r\nSAMPLE\r\n", "sample", "SAMPLE"},
      {"an empty name line ends it too", "A\r\n\r\nB\r\nSAMPLE\r\n", "sample", "SAMPLE"},
      {"the last line may lack its CR LF", "A\r\nX\r\nChat\r\nsample", "SAMPLE", "Chat"},
      {"an unpaired last line is never compared", "A\r\nX\r\nLonely\r\n", "", ""},
      {"only a to z are folded, byte by byte", "Kana\r\n\x83\x47\r\n", "\x83\x67", "Kana"},
      {"a long display name keeps 255 bytes", long_line + "\r\nN\r\n", "n", std::string(255, 'D')},
      {"the typed name is used whole", "A\r\n" + std::string(300, 'N') + "\r\n",
       std::string(300, 'n'), std::string(300, 'N')},
  };
  // Folding goes by single bytes even inside a Shift-JIS character: the second byte 0x67 is also
  // the letter g and becomes 0x47, which makes the Kana names equal. The name of 300 bytes does
  // not match its line in the list, so it is shown itself, in full, and not "A".
  for (const Case& c : cases) {
    fixture::TempDir root;
    // Creates the BBS directory without any note files. As N.MSG is absent too, the title is
    // empty, and the two blanks on either side of it make the four in the expected heading.
    root.write("BBS/placeholder", "");
    if (!c.alias_list.empty())
      root.write("OTHERS/ALIAS.BBS", c.alias_list);
    EXPECT_EQ(index_heading(root, c.name), "[ INDEX ]    (" + c.display + ")") << c.what;
  }
}

// The title ends at the first CR LF; a lone CR is part of it. An empty first line gives an empty
// title, and the second line is not tried in its place. Of 300 bytes the first 255 are kept.
TEST(NoteListing, TitleIsTheFirstLineOfTheTitleFile) {
  struct Case {
    std::string title_file;
    std::string title;
  } cases[] = {
      {"Board\r\nmore\r\n", "Board"},
      {"\r\nBoard\r\n", ""},
      {"Last\rline", "Last\rline"},
      {std::string(300, 'T') + "\r\n", std::string(255, 'T')},
  };
  for (const Case& c : cases) {
    fixture::TempDir root;
    root.write("BBS/N.MSG", c.title_file);
    // There is no alias list in this directory, so the name itself stands in the parentheses.
    EXPECT_EQ(index_heading(root, "N"), "[ INDEX ]  " + c.title + "  (N)")
        << testing::PrintToString(c.title_file);
  }
}

} // namespace
} // namespace zudezuv::e2e
