/*
 * Writes one small tree of note, library and talk files, and spells out by hand what each listing
 * of it prints. The constructor lays the files out under a temporary root, and command() gives the
 * words that make the tool read them back. The expected texts are literals, not computed from the
 * fixtures, so a title, size or date changed in one has to be changed in the other. They describe
 * a tree written with one copy; larger trees have no expected text here.
 */
#include "e2e/data_sets.h"

#include "e2e/expected_text.h"
#include "fixture/library_fixture.h"
#include "fixture/notes_fixture.h"
#include "fixture/talk_fixture.h"

namespace zudezuv::e2e {
namespace {

// Joins the copies back to back with nothing between them, as file records need; a count of 0 or
// less gives an empty string.
std::string times(std::string_view part, int copies) {
  std::string all;
  for (int i = 0; i < copies; ++i)
    all += part;
  return all;
}

// Record 0, a base note with one response (record 1), and record 2, a
// closed base note without responses.
fixture::NoteFileBytes note_files() {
  // The listings print the size of the raw text, line ends included: "Hi", CR LF, "there", CR LF
  // is 2 + 2 + 5 + 2 = 11 bytes.
  return fixture::lay_out_notes(
      {
          {{.title = "Hello",
            .author_id = "A",
            .author_name = "a",
            .kind = "Bas",
            .response_count = 1,
            .next_record = 1},
           "Hi\r\nthere\r\n"},
          {{.title = "Re", .author_id = "B", .author_name = "b", .kind = "Res", .note_number = 1},
           "ok"},
          {{.title = "Second",
            .author_id = "C",
            .author_name = "c",
            .kind = "Bas",
            .note_number = 1,
            .closed = 1},
           "x"},
      },
      {0, 2});
}

fixture::LibraryFiles library_files() {
  // The second entry leaves out access and stamp, which the listings print as 0 and 80/00/00
  // 00:00:00. Its size needs more than 16 bits: cut to 16, 70000 would be listed as 4464.
  return fixture::lay_out_library({
      {.number = 1,
       .type = 'T',
       .filename = "A.TXT",
       .date = fixture::date_word(1995, 3, 4),
       .author_id = "ID1",
       .author_name = "Ann",
       .desc = "first",
       .access = 5,
       .kind = "TXT",
       .size = 100,
       .stamp_time = fixture::time_word(21, 5, 58),
       .stamp_date = fixture::date_word(1995, 3, 3),
       .description = "one\r\ntwo\r\n"},
      {.number = 2,
       .type = 'B',
       .filename = "B.LZH",
       .date = fixture::date_word(2000, 1, 1),
       .author_id = "ID2",
       .author_name = "Bob",
       .desc = "second",
       .kind = "LZH",
       .size = 70000,
       .description = "x"},
  });
}

const fixture::Moment spoken{2000, 10, 18, 15, 17, 56};

// "-- この部屋にはつぎの人たちがいます --" in Shift-JIS.
const std::string users_heading = "-- \x82\xb1\x82\xcc\x95\x94\x89\xae\x82\xc9\x82\xcd\x82\xc2"
                                  "\x82\xac\x82\xcc\x90\x6c\x82\xbd\x82\xbf\x82\xaa\x82\xa2\x82"
                                  "\xdc\x82\xb7 --\n";

} // namespace

DataSets::DataSets(int copies) {
  fixture::NoteFileBytes notes = note_files();
  // Only this table is repeated; its copies are identical and so lead to the same records and
  // texts, which are written once.
  notes.bas = times(notes.bas, copies);
  fixture::write_note_file_set(root.path / "BBS", "N", notes);
  root.write("BBS/N.MSG", "Board\r\nmore\r\n");
  // The listings show Display for board N, so the lower-case n has to match it despite the case,
  // and the entry before it has to be passed over.
  root.write("OTHERS/ALIAS.BBS", "Other\r\nX\r\nDisplay\r\nn\r\n");

  fixture::LibraryFiles library = library_files();
  library.index = times(library.index, copies);
  fixture::write_library_files(root.path / "LIB", library);

  const std::string line_records = fixture::join(
      {fixture::talk_line("alice", spoken, "Hello"), fixture::talk_line("bob", spoken, "Hi")});
  // The room header stays single at the front of the line file; only the spoken lines repeat after
  // it.
  fixture::write_talk_room(
      root.path / "TALK", "1",
      fixture::talk_room_header("Lobby").bytes + times(line_records, copies),
      fixture::join({fixture::talk_user_header("lab"), fixture::talk_user("alice", "Alice", 0x07),
                     fixture::talk_user("bob", "Bob", 0x00)}));
}

std::vector<std::string> DataSets::command(std::string_view switch_word) const {
  const std::string word(switch_word);
  // Directory words keep their final slash because the tool joins file names straight onto them:
  // BBS without it would give BBSN.MSG.
  if (word == "/BA" || word == "/BI")
    return {word, "N", path("BBS/"), path("OTHERS/")};
  if (word == "/FA" || word == "/FI")
    return {word, path("LIB/")};
  return {word, "1", path("TALK/")};
}

std::string notes_index(std::string_view title, std::string_view display, bool with_records) {
  std::string out = "[ INDEX ]  " + std::string(title) + "  (" + std::string(display) + ")\n" +
                    "Num__  Date____  Res  Sender__  Title____________________\n";
  // The % marks the note that the fixture closes.
  if (with_records)
    out += "    1  80/01/01    1  A  Hello\n"
           "%   2  80/01/01    0  C  Second\n";
  return printed(out + "-- END --\n");
}

std::string notes_all(std::string_view title, std::string_view display, bool with_records,
                      bool with_texts) {
  if (!with_records)
    return "";
  const std::string note_line =
      "       " + std::string(title) + "  (" + std::string(display) + ")\n";
  // Leaves out the text alone; the headings and byte counts around it stay. Texts are written with
  // LF here, since printed() adds the CR.
  auto text = [&](std::string_view lines) { return with_texts ? std::string(lines) : ""; };
  return printed("Note 1" + note_line +
                 "[ BASENOTE with   1Res ]\n"
                 "Title: Hello\n"
                 "Bytes: 11      Date : 12:00am  1/ 1/80  Author: A (a)\n"
                 "\n" +
                 text("Hi\nthere\n") +
                 "\n"
                 "Note 1" +
                 note_line +
                 "[ RESPONSE:   1 of   1 ]\n"
                 "Title: Hello\n"
                 "Subject: Re\n"
                 "Bytes: 2       Date : 12:00am  1/ 1/80  Author: B (b)\n"
                 "\n" +
                 text("ok\n") +
                 "\n"
                 "Note 2" +
                 note_line +
                 "[ BASENOTE ]         (Closed)\n"
                 "Title: Second\n"
                 "Bytes: 1       Date : 12:00am  1/ 1/80  Author: C (c)\n"
                 "\n" +
                 text("x\n") + "\n");
}

std::string library_dir_form(bool with_index) {
  std::string out =
      "  No. File Name             Type Author   YY/MM/DD Bytes  Access Kind\n"
      "----- ------------------------ - -------- -------- ------- ----- --------------\n";
  if (with_index)
    out += "    1 A.TXT                    T ID1      95/03/04     100     5 TXT\n"
           "      Desc: first\n"
           "    2 B.LZH                    B ID2      00/01/01   70000     0 LZH\n"
           "      Desc: second\n";
  return printed(out);
}

std::string library_browse_form(bool with_index, bool with_store) {
  if (!with_index)
    return "";
  const std::string rule = "----------------------------------------\n";
  // A description is printed without a line end of its own being added: "one, two" ends in one, so
  // the next LF makes a blank line, while "x" has none and that LF merely ends its line. The note
  // listing differs, ending "x" first and then adding the blank line.
  return printed(rule +
                 "Number  :     1\n"
                 "Filename: A.TXT\n"
                 "Kind    : TXT\n"
                 "Size    : 100\n"
                 "Author  : ID1 (Ann)\n"
                 "Date    : 95/03/04\n"
                 "Stamp   : 95/03/03 21:05:58\n"
                 "Access  :     5\n"
                 "Desc.   : first\n" +
                 rule + "Description:\n" + (with_store ? "one\ntwo\n" : "") + "\n" + rule +
                 "Number  :     2\n"
                 "Filename: B.LZH\n"
                 "Kind    : LZH\n"
                 "Size    : 70000\n"
                 "Author  : ID2 (Bob)\n"
                 "Date    : 00/01/01\n"
                 "Stamp   : 80/00/00 00:00:00\n"
                 "Access  :     0\n"
                 "Desc.   : second\n" +
                 rule + "Description:\n" + (with_store ? "x" : "") + "\n");
}

std::string talk_room(bool text_only, bool with_users, bool with_lines) {
  // Tested first, because without the line file the users are not listed either.
  if (!with_lines)
    return "";
  std::string out;
  // The title is stored in the line file, yet this whole heading goes when the user file is
  // missing.
  if (with_users)
    out += "Room [1] : lab    ; Title \"Lobby\" (2 lines.)\n" + users_heading +
           "alice       [Alice]             SLK    bob         [Bob]                  \n"
           "    2 Users.\n";
  out += "\n";
  out += text_only ? "Hello\nHi\n"
                   : "2000/10/18 15:17:56 alice    Hello\n"
                     "2000/10/18 15:17:56 bob      Hi\n";
  return printed(out);
}

std::string data_set_listing(std::string_view switch_word) {
  if (switch_word == "/BA")
    return notes_all();
  if (switch_word == "/BI")
    return notes_index();
  if (switch_word == "/FA")
    return library_browse_form();
  if (switch_word == "/FI")
    return library_dir_form();
  // Any word not matched above is taken as a talk switch, and all but /TI get the form with date,
  // time and speaker.
  return talk_room(switch_word == "/TI");
}

} // namespace zudezuv::e2e
