// Whole data sets written as pages into a temporary directory and read
// back: what each page holds, where it links, and that nothing of the
// host's files comes through as markup.
#include "fixture/fixture.h"
#include "fixture/library_fixture.h"
#include "fixture/notes_fixture.h"
#include "fixture/talk_fixture.h"
#include "site/site.h"

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <unistd.h>

namespace zudezuv::site {
namespace {

namespace fs = std::filesystem;
using fixture::Note;

struct Table {
  Cp932Table table;
  Table() {
    open_table(table);
    fill_rows(table);
  }
};

Cp932Table& table() {
  static Table shared;
  return shared.table;
}

// Writes the pages of `sets` and the front page into a new directory below
// `out`, and reads them all back.
std::map<std::string, std::string> write_site(const fixture::TempDir& out, std::string_view name,
                                              const std::vector<SiteDataSet>& sets,
                                              std::vector<SetSummary>* summaries = nullptr,
                                              const SiteOptions& options = {"Host", false, "", 0}) {
  const fs::path dir = out.path / name;
  fs::create_directory(dir);
  const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  SiteErrors errors;
  std::vector<SetSummary> made;
  for (const SiteDataSet& set : sets)
    made.push_back(write_data_set_pages(fd, table(), set, options, errors));
  write_front_page(fd, table(), sets, made, options, errors);
  close(fd);
  EXPECT_EQ(errors.error, 0) << errors.path;
  if (summaries != nullptr)
    *summaries = made;
  return fixture::read_tree(dir);
}

Note note(std::string title, std::string author, std::string kind, int number, std::string text) {
  Note n;
  n.record.title = std::move(title);
  n.record.author_id = std::move(author);
  n.record.author_name = "Name";
  n.record.kind = std::move(kind);
  n.record.note_number = number;
  n.record.year = 1995;
  n.record.month = 3;
  n.record.day = 4;
  n.text = std::move(text);
  return n;
}

// Three threads and a record that no thread reaches; the first base note's
// title and a text try to become markup.
struct Board {
  fixture::TempDir host;
  SiteDataSet set;

  Board() {
    std::vector<Note> notes = {
        note("<b>bold</b>", "AAA", "Bas", 0, "line one\r\n<script>x()</script>\r\n"),
        note("Re: first", "BBB", "Res", 1, "reply"),
        note(fixture::cp932("新年のあいさつ"), "BBB", "Bas", 1, fixture::cp932("山田です")),
        note("gone", "CCC", "Bas", 2, "not shown"),
        note("lost", "AAA", "Res", 7, "no thread leads here"),
    };
    notes[0].record.response_count = 1;
    notes[0].record.next_record = 1;
    notes[2].record.closed = 1;
    notes[2].record.month = 4;
    notes[3].record.deleted = 1;
    fixture::write_note_file_set(host.path / "BBS", "B", fixture::lay_out_notes(notes, {0, 2, 3}));
    set = {SetKind::notes, "B", "notes/B", host.dir() + "BBS/", host.dir() + "OTHERS/"};
  }
};

TEST(BoardPages, ThreadsIndexesAndUnreachedNotes) {
  Board board;
  fixture::TempDir out;
  std::vector<SetSummary> summaries;
  const auto pages = write_site(out, "site", {board.set}, &summaries);

  for (const char* name :
       {"index.html", "style.css", "notes/B/index.html", "notes/B/threads-1.html",
        "notes/B/t/0.html", "notes/B/t/1.html", "notes/B/t/2.html", "notes/B/unreached-1.html",
        "notes/B/authors.html", "notes/B/dates.html", "notes/B/d/1995-03.html",
        "notes/B/d/1995-04.html"})
    EXPECT_TRUE(pages.contains(name)) << name;
  EXPECT_EQ(summaries[0].threads, 3);
  EXPECT_EQ(summaries[0].items, 5);

  const std::string& first = pages.at("notes/B/t/0.html");
  EXPECT_NE(first.find("<h1>&lt;b&gt;bold&lt;/b&gt;</h1>"), std::string::npos);
  EXPECT_NE(first.find("line one\n&lt;script&gt;x()&lt;/script&gt;</div>"), std::string::npos);
  EXPECT_NE(first.find("id=\"r1\""), std::string::npos); // the response, with its anchor
  EXPECT_NE(first.find("<a href=\"1.html\">次のスレッド</a>"), std::string::npos);
  EXPECT_EQ(first.find("前のスレッド"), std::string::npos);

  const std::string& second = pages.at("notes/B/t/1.html");
  EXPECT_NE(second.find("<h1>新年のあいさつ</h1>"), std::string::npos);
  EXPECT_NE(second.find("(Closed)"), std::string::npos);
  EXPECT_NE(second.find("<a href=\"0.html\">前のスレッド</a>"), std::string::npos);

  const std::string& deleted = pages.at("notes/B/t/2.html");
  EXPECT_NE(deleted.find("Deleted."), std::string::npos);
  EXPECT_EQ(deleted.find("not shown"), std::string::npos);

  EXPECT_NE(pages.at("notes/B/unreached-1.html").find("no thread leads here"), std::string::npos);
  // Each author with their notes, the unreached one linked where it is shown.
  EXPECT_NE(pages.at("notes/B/authors.html").find("AAA (Name)"), std::string::npos);
  EXPECT_NE(pages.at("notes/B/a/1.html").find("href=\"../unreached-1.html#r4\""),
            std::string::npos);
  EXPECT_NE(pages.at("notes/B/a/2.html").find("href=\"../t/1.html#r2\""), std::string::npos);
  EXPECT_NE(pages.at("notes/B/d/1995-04.html").find("href=\"../t/1.html#r2\""), std::string::npos);

  for (const auto& [name, bytes] : pages) {
    EXPECT_EQ(bytes.find("<b>"), std::string::npos) << name;
    EXPECT_EQ(bytes.find("<script>x"), std::string::npos) << name;
  }
}

TEST(BoardPages, SameHostSameBytes) {
  Board board;
  fixture::TempDir out;
  EXPECT_EQ(write_site(out, "one", {board.set}), write_site(out, "two", {board.set}));
}

// A board of more threads than an index page holds: the index pages link
// each other, and each thread links back to its own page of the index.
TEST(BoardPages, IndexInPages) {
  fixture::TempDir host;
  std::vector<std::vector<Note>> threads;
  for (int i = 0; i < 401; ++i)
    threads.push_back({note("t" + std::to_string(i), "AAA", "Bas", i, "x")});
  fixture::write_note_file_set(host.path / "BBS", "B", fixture::lay_out_threads(threads));
  fixture::TempDir out;
  const auto pages = write_site(
      out, "site", {{SetKind::notes, "B", "notes/B", host.dir() + "BBS/", host.dir() + "O/"}});
  EXPECT_TRUE(pages.contains("notes/B/threads-3.html"));
  EXPECT_FALSE(pages.contains("notes/B/threads-4.html"));
  EXPECT_NE(pages.at("notes/B/threads-2.html").find("href=\"threads-3.html\""), std::string::npos);
  EXPECT_EQ(pages.at("notes/B/threads-3.html").find("次のページ"), std::string::npos);
  EXPECT_NE(pages.at("notes/B/t/200.html").find("href=\"../threads-2.html\""), std::string::npos);
  EXPECT_NE(pages.at("notes/B/t/199.html").find("href=\"../threads-1.html\""), std::string::npos);
}

TEST(LibraryPages, EntriesWithTheirFilesCopiedAndSizesChecked) {
  fixture::TempDir host;
  const fs::path dir = host.path / "FILER" / "LIB";
  fixture::LibraryRecordFields found{.number = 1,
                                     .type = 'B',
                                     .filename = "readme.txt",
                                     .size = 5,
                                     .description = "About <it>\r\nline two"};
  fixture::LibraryRecordFields wrong_size{.number = 2, .filename = "DATA.BIN", .size = 99};
  fixture::LibraryRecordFields missing{.number = 3, .filename = "GONE.LZH"};
  fixture::LibraryRecordFields ambiguous{.number = 4, .filename = "twin.txt"};
  fixture::write_library_files(dir,
                               fixture::lay_out_library({found, wrong_size, missing, ambiguous}));
  fixture::write_file(dir / "README.TXT", "hello");
  fixture::write_file(dir / "DATA.BIN", "1234");
  fixture::write_file(dir / "TWIN.TXT", "a");
  fixture::write_file(dir / "Twin.txt", "b");
  fixture::TempDir out;
  const auto pages =
      write_site(out, "site", {{SetKind::library, "LIB", "library/LIB", dir.string() + "/", ""}});

  EXPECT_EQ(pages.at("library/LIB/files/README.TXT"), "hello");
  EXPECT_EQ(pages.at("library/LIB/files/DATA.BIN"), "1234");
  EXPECT_FALSE(pages.contains("library/LIB/files/TWIN.TXT"));
  EXPECT_FALSE(pages.contains("library/LIB/files/Twin.txt"));
  const std::string& page = pages.at("library/LIB/entries-1.html");
  EXPECT_NE(page.find("<a href=\"files/README.TXT\">README.TXT</a> (5 バイト)"), std::string::npos);
  EXPECT_NE(page.find("<a href=\"files/DATA.BIN\">DATA.BIN</a> (4 バイト、<strong>"),
            std::string::npos);
  EXPECT_NE(page.find("About &lt;it&gt;\nline two</div>"), std::string::npos);
}

TEST(RoomPages, UsersThenLinesInPagesByDay) {
  fixture::TempDir host;
  const fixture::TalkLine lines[] = {
      {"sysop", {2001, 2, 3, 21, 2, 10}, "hello <all>"},
      {"tanaka", {2001, 2, 3, 23, 59, 58}, "late"},
      {"sysop", {2001, 2, 4, 0, 0, 2}, "next day"},
  };
  const fixture::TalkUser users[] = {{"sysop", "Op", fixture::mark_s | fixture::mark_k}};
  fixture::write_talk_room(host.path / "TALK", "07", fixture::talk_line_file("Title", lines),
                           fixture::talk_user_file("Label", users));
  fixture::TempDir out;
  std::vector<SetSummary> summaries;
  const auto pages = write_site(
      out, "site", {{SetKind::talk, "07", "talk/07", host.dir() + "TALK/", ""}}, &summaries);
  EXPECT_EQ(summaries[0].items, 3);
  EXPECT_EQ(summaries[0].display_name, "Label");
  const std::string& index = pages.at("talk/07/index.html");
  EXPECT_NE(index.find("<td>sysop</td><td>Op</td><td>S</td><td></td><td>K</td>"),
            std::string::npos);
  EXPECT_NE(index.find("<a href=\"day-2.html\">2001-02-04</a> (1 行)"), std::string::npos);
  const std::string& first = pages.at("talk/07/day-1.html");
  EXPECT_NE(first.find("<td>21:02:10</td><td>sysop</td><td>hello &lt;all&gt;</td>"),
            std::string::npos);
  EXPECT_NE(first.find("<a href=\"day-2.html\">次の日</a>"), std::string::npos);
  EXPECT_NE(pages.at("talk/07/day-2.html").find("next day"), std::string::npos);
  EXPECT_FALSE(pages.contains("talk/07/day-3.html"));
}

} // namespace
} // namespace zudezuv::site
