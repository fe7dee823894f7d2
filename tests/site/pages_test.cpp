// Whole data sets written as pages into a temporary directory and read
// back: what each page holds, where it links, and that nothing of the
// host's files comes through as markup.
#include "fixture/fixture.h"
#include "fixture/library_fixture.h"
#include "fixture/notes_fixture.h"
#include "fixture/talk_fixture.h"
#include "kinds/format_table.h"
#include "site/site.h"

#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace zudezuv::site {
namespace {

namespace fs = std::filesystem;
using fixture::Note;

struct Table {
  Cp932Table table;
  Table() { open_site_table(table); }
};

// Built on the first call and kept until the program ends, so the tests that write pages share one
// table and pay for its set-up once.
Cp932Table& table() {
  static Table shared;
  return shared.table;
}

using Pages = std::map<std::string, std::string>;

const SiteOptions plain_site{"Host", false, "", 0};

// A data set and the folder of its pages.
struct PagedSet {
  DataSet data;
  std::string folder;
};

PagedSet board_set(std::string_view name, const std::string& dir, const std::string& others) {
  return {make_data_set(DataSetKind::notes, name, dir, others), "notes/" + std::string(name)};
}

// Writes the pages of `paged` and the front page into a new directory below
// `out`, and reads them all back.
Pages write_site(const fixture::TempDir& out, std::string_view name,
                 const std::vector<PagedSet>& paged, const SiteOptions& options = plain_site,
                 std::vector<SetSummary>* summaries = nullptr) {
  const fs::path dir = out.path / name;
  fs::create_directory(dir);
  const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  SiteErrors errors;
  PeopleIndex people;
  std::vector<SetSummary> made;
  std::vector<SiteSet> sets;
  for (const PagedSet& set : paged)
    sets.push_back({&set.data, set.folder});
  for (const SiteSet& set : sets) {
    DataSetRun run;
    made.push_back(
        write_data_set_pages(fd, table(), set, made.size(), options, people, errors, run));
  }
  write_front_page(fd, table(), sets, made, options, people, errors);
  close(fd);
  EXPECT_EQ(errors.error, 0) << errors.path;
  if (summaries != nullptr)
    *summaries = made;
  return fixture::read_tree(dir);
}

bool has(const Pages& pages, const std::string& page, std::string_view text) {
  const auto found = pages.find(page);
  return found != pages.end() && found->second.find(text) != std::string::npos;
}

// Every note starts with the date 1995-03-04 and the author name "Name"; a test that needs another
// month or a flag sets it on the record afterwards.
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
  PagedSet set;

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
    notes[1].record.month = 5; // the response is the month's only note
    notes[2].record.closed = 1;
    notes[2].record.month = 4;
    notes[3].record.deleted = 1;
    fixture::write_note_file_set(host.path / "BBS", "B", fixture::lay_out_notes(notes, {0, 2, 3}));
    set = board_set("B", host.dir() + "BBS/", host.dir() + "OTHERS/");
  }
};

TEST(BoardPages, ThreadsMonthsPeopleAndUnreachedNotes) {
  Board board;
  fixture::TempDir out;
  std::vector<SetSummary> summaries;
  const Pages pages = write_site(out, "site", {board.set}, plain_site, &summaries);
  EXPECT_EQ(summaries[0].threads, 3);
  EXPECT_EQ(summaries[0].items, 5);

  // Each note numbered in its thread, that number its anchor and its link.
  const std::string first = "notes/B/t/0/0.html";
  EXPECT_TRUE(has(pages, first, "<h1>&lt;b&gt;bold&lt;/b&gt;</h1>"));
  EXPECT_TRUE(has(pages, first, "line one\n&lt;script&gt;x()&lt;/script&gt;</div>"));
  EXPECT_TRUE(has(pages, first, "<h2 id=\"n2\"><a class=\"num\" href=\"#n2\">2 / 2</a>"));
  EXPECT_TRUE(has(pages, first, "<a href=\"1.html\">次のスレッド</a>"));
  EXPECT_FALSE(has(pages, first, "前のスレッド"));
  // A closed thread says so in words, in the index and on its page.
  EXPECT_TRUE(has(pages, "notes/B/t/0/1.html", "閉じたスレッド"));
  EXPECT_TRUE(has(pages, "notes/B/threads/0/1.html", "閉じたスレッド"));
  EXPECT_TRUE(has(pages, "notes/B/t/0/1.html", "<a href=\"0.html\">前のスレッド</a>"));
  EXPECT_TRUE(has(pages, "notes/B/t/0/2.html", "この記事は削除されています"));
  EXPECT_FALSE(has(pages, "notes/B/t/0/2.html", "not shown"));
  EXPECT_TRUE(has(pages, "notes/B/u/0/1.html", "no thread leads here"));
  EXPECT_TRUE(has(pages, "notes/B/u/0/1.html", "id=\"r4\""));

  // A month lists its own notes, not its threads' first, each at its anchor.
  EXPECT_TRUE(has(pages, "notes/B/m/1995/1995-05.html", "href=\"../../t/0/0.html#n2\">Re: first"));
  EXPECT_FALSE(has(pages, "notes/B/m/1995/1995-05.html", "bold"));
  EXPECT_TRUE(has(pages, "notes/B/m/1995/1995-04.html", "前の月（1995-03）"));
  EXPECT_TRUE(has(pages, "notes/B/m/1995/1995-04.html", "次の月（1995-05）"));
  EXPECT_TRUE(has(pages, "notes/B/months.html", "href=\"m/1995/1995-05.html\">1995年5月</a>"));

  // The thread index and the notes link their writers' pages, which list
  // their notes wherever they are shown.
  EXPECT_TRUE(has(pages, "notes/B/threads/0/1.html", "href=\"../../../../people/"));
  std::string aaa, bbb;
  for (const auto& [name, bytes] : pages) {
    if (name.ends_with("/AAA.html"))
      aaa = bytes;
    if (name.ends_with("/BBB.html"))
      bbb = bytes;
  }
  EXPECT_NE(aaa.find("notes/B/u/0/1.html#r4"), std::string::npos);
  EXPECT_NE(bbb.find("notes/B/t/0/1.html#n1"), std::string::npos);
  EXPECT_NE(bbb.find("notes/B/t/0/0.html#n2"), std::string::npos);
  EXPECT_TRUE(has(pages, "people/index.html", "AAA</a></td><td data-label=\"名前\">Name</td>"));

  for (const auto& [name, bytes] : pages) {
    EXPECT_EQ(bytes.find("<b>"), std::string::npos) << name;
    EXPECT_EQ(bytes.find("<script>x"), std::string::npos) << name;
  }
  // Without --search, no search page and no link to one.
  EXPECT_FALSE(pages.contains("search.html"));
  for (const auto& [name, bytes] : pages)
    EXPECT_EQ(bytes.find("search.html"), std::string::npos) << name;
}

TEST(BoardPages, SameHostSameBytes) {
  Board board;
  fixture::TempDir out;
  // The maps compare file names as well as bytes, and the two directories differ in name, so a
  // page that mentioned its output directory would fail here.
  EXPECT_EQ(write_site(out, "one", {board.set}), write_site(out, "two", {board.set}));
}

// A thread longer than a page: its pages link each other, the first and the
// last; each note keeps its number across them.
TEST(BoardPages, LongThreadInPages) {
  fixture::TempDir host;
  std::vector<Note> thread = {note("long", "AAA", "Bas", 0, "base")};
  for (int i = 1; i < 250; ++i)
    thread.push_back(note("Re", "BBB", "Res", i, "reply " + std::to_string(i)));
  thread[0].record.response_count = 249;
  fixture::write_note_file_set(host.path / "BBS", "B", fixture::lay_out_threads({thread}));
  fixture::TempDir out;
  const Pages pages =
      write_site(out, "site", {board_set("B", host.dir() + "BBS/", host.dir() + "O/")});
  ASSERT_TRUE(pages.contains("notes/B/t/0/0-3.html"));
  EXPECT_FALSE(pages.contains("notes/B/t/0/0-4.html"));
  const std::string middle = "notes/B/t/0/0-2.html";
  EXPECT_TRUE(has(pages, middle, "id=\"n101\""));
  EXPECT_TRUE(has(pages, middle, ">101 / 250</a>"));
  EXPECT_TRUE(has(pages, middle, "id=\"n200\""));
  EXPECT_FALSE(has(pages, middle, "id=\"n201\""));
  EXPECT_TRUE(has(pages, middle, "<a href=\"0.html\">最初</a>"));
  EXPECT_TRUE(has(pages, middle, "<a href=\"0-3.html\">最後</a>"));
  EXPECT_TRUE(has(pages, middle, "<span aria-current=\"page\">2</span>"));
  EXPECT_TRUE(has(pages, "notes/B/t/0/0-3.html", ">250 / 250</a>"));
  // The month's note on the third page is linked there.
  EXPECT_TRUE(has(pages, "notes/B/m/1995/1995-03.html", "t/0/0-3.html#n250"));
}

// A board of more threads than an index page holds: the board's page gives
// each index page's range of numbers and dates.
TEST(BoardPages, IndexPagesWithTheirRanges) {
  fixture::TempDir host;
  std::vector<std::vector<Note>> threads;
  for (int i = 0; i < 401; ++i) {
    threads.push_back({note("t" + std::to_string(i), "AAA", "Bas", i, "x")});
    threads.back()[0].record.year = 1990 + i / 100;
  }
  fixture::write_note_file_set(host.path / "BBS", "B", fixture::lay_out_threads(threads));
  fixture::TempDir out;
  const Pages pages =
      write_site(out, "site", {board_set("B", host.dir() + "BBS/", host.dir() + "O/")});
  EXPECT_TRUE(pages.contains("notes/B/threads/0/3.html"));
  EXPECT_FALSE(pages.contains("notes/B/threads/0/4.html"));
  EXPECT_TRUE(has(pages, "notes/B/index.html",
                  "href=\"threads/0/2.html\">番号 201–400</a> <span class=\"when\">1992-03-04 – "
                  "1993-03-04</span>"));
  EXPECT_TRUE(has(pages, "notes/B/t/0/200.html", "href=\"../../threads/0/2.html\""));
  EXPECT_TRUE(has(pages, "notes/B/t/0/199.html", "href=\"../../threads/0/1.html\""));
}

// A note's text as the listing shows it: lines end at CR LF, a lone CR is
// a control byte of the line, an LF without CR is dropped, a NUL ends its
// line, and a CR that is the text's last byte is dropped.
TEST(BoardPages, TextLinesAsTheListingShowsThem) {
  fixture::TempDir host;
  // The second holds only CR LFs and lone CRs, as most texts do: its last
  // CR LF ends no line, and the lead byte before a CR LF is no character.
  fixture::write_note_file_set(
      host.path / "BBS", "B",
      fixture::lay_out_threads(
          {{note("t", "AAA", "Bas", 0, std::string("a\rb\r\nc\nd\0e\r\n\r\nf\r", 15))},
           {note("u", "AAA", "Bas", 1, "\r\na\rb\x82\r\n\r\nf\r\n")}}));
  fixture::TempDir out;
  const Pages pages = write_site(out, "site", {board_set("B", host.dir() + "BBS/", "")});
  const std::string cr = "<span class=\"ctl\" title=\"0x0D\">\xE2\x90\x8D</span>";
  const std::string bad = "<span class=\"bad\" title=\"0x82\">\xEF\xBF\xBD</span>";
  EXPECT_TRUE(has(pages, "notes/B/t/0/0.html", "<div class=\"text\">a" + cr + "b\ncd\n\nf</div>"));
  EXPECT_TRUE(
      has(pages, "notes/B/t/0/1.html", "<div class=\"text\">\na" + cr + "b" + bad + "\n\nf</div>"));
}

// A note whose text the text file lacks, whole or in part, says so.
TEST(BoardPages, MissingTextIsSaid) {
  fixture::TempDir host;
  std::vector<Note> notes = {note("short", "AAA", "Bas", 0, "abc"),
                             note("none", "AAA", "Bas", 1, "")};
  notes[0].record.text_length = 10;
  notes[1].record.text_offset = 1000;
  notes[1].record.text_length = 13370;
  fixture::write_note_file_set(host.path / "BBS", "B", fixture::lay_out_notes(notes, {0, 1}));
  fixture::TempDir out;
  const Pages pages =
      write_site(out, "site", {board_set("B", host.dir() + "BBS/", host.dir() + "O/")});
  EXPECT_TRUE(has(pages, "notes/B/t/0/0.html",
                  "本文 10 バイトのうち、B.CMP にあるのは始めの 3 "
                  "バイトだけです。"));
  EXPECT_TRUE(has(pages, "notes/B/t/0/1.html", "本文（13370 バイト）は B.CMP にありません。"));
}

TEST(LibraryPages, EntriesWithTheirFilesOrWhyNot) {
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
  fixture::LibraryRecordFields directory{.number = 5, .filename = "SUB"};
  fixture::LibraryRecordFields link{.number = 6, .filename = "LINK.TXT"};
  fixture::LibraryRecordFields fifo{.number = 7, .filename = "PIPE"};
  fixture::write_library_files(dir, fixture::lay_out_library({found, wrong_size, missing, ambiguous,
                                                              directory, link, fifo}));
  fixture::write_file(dir / "README.TXT", "hello");
  fixture::write_file(dir / "DATA.BIN", "1234");
  fixture::write_file(dir / "TWIN.TXT", "a");
  fixture::write_file(dir / "Twin.txt", "b");
  fs::create_directory(dir / "SUB");
  fs::create_symlink("/etc/passwd", dir / "LINK.TXT");
  ASSERT_EQ(mkfifo((dir / "PIPE").c_str(), 0600), 0);
  fixture::TempDir out;
  const Pages pages =
      write_site(out, "site",
                 {{make_data_set(DataSetKind::library, "LIB", dir.string() + "/"), "library/LIB"}});

  // Files lie in folders by their place among the directory's names.
  EXPECT_EQ(pages.at("library/LIB/files/0/README.TXT"), "hello");
  EXPECT_EQ(pages.at("library/LIB/files/0/DATA.BIN"), "1234");
  for (const auto& [name, bytes] : pages) {
    EXPECT_FALSE(name.ends_with("TWIN.TXT") || name.ends_with("Twin.txt")) << name;
    EXPECT_FALSE(name.ends_with("LINK.TXT") || name.ends_with("PIPE")) << name;
  }
  const std::string page = "library/LIB/e/0/1.html";
  EXPECT_TRUE(has(pages, page, "<a href=\"../../files/0/README.TXT\">README.TXT</a> (5 バイト)"));
  EXPECT_TRUE(has(pages, page, "DATA.BIN</a> (4 バイト、<strong>索引の大きさ 99 バイトと違います"));
  EXPECT_TRUE(has(pages, page, "ライブラリのディレクトリにありません"));
  EXPECT_TRUE(has(pages, page, "大文字と小文字だけが違う名前がいくつもあり"));
  EXPECT_TRUE(has(pages, page, "SUB：ディレクトリなので写していません"));
  EXPECT_TRUE(has(pages, page, "LINK.TXT：シンボリックリンクなので写していません"));
  EXPECT_TRUE(has(pages, page, "PIPE：FIFO（名前付きパイプ）なので写していません"));
  EXPECT_TRUE(has(pages, page, "About &lt;it&gt;\nline two</div>"));
  EXPECT_TRUE(has(pages, page, "<title>登録 1 件目から — ライブラリ LIB — Host</title>"));
  EXPECT_TRUE(has(pages, "library/LIB/index.html", "登録番号 1–7</a>"));
}

// A room's lines in date order (a date that comes back after another is
// one day all the same), in pages of whole days named by their first date,
// in folders by year and month: a few days of a few lines share a page, a
// long day has pages of its own; a month's page links each day where it is.
TEST(RoomPages, DaysByDateAndMonthsOfDays) {
  fixture::TempDir host;
  std::vector<fixture::TalkLine> lines = {
      {"sysop", {2001, 2, 3, 21, 2, 10}, "hello <all>"},
      {"tanaka", {2001, 2, 3, 23, 59, 58}, "late"},
  };
  for (int i = 0; i < 120; ++i)
    lines.push_back({"sysop", {2001, 2, 4, 1, i / 60, i % 60}, "on the 4th"});
  lines.push_back({"sysop", {2001, 2, 3, 23, 59, 59}, "the clock went back"});
  for (int i = 0; i < 600; ++i)
    lines.push_back({"tanaka", {2001, 2, 5, 2, i / 60, i % 60}, "on the 5th"});
  lines.push_back({"sysop", {2001, 2, 6, 0, 0, 0}, "the 6th"});
  const fixture::TalkUser users[] = {{"sysop", "Op", fixture::mark_s | fixture::mark_k}};
  fixture::write_talk_room(host.path / "TALK", "07", fixture::talk_line_file("Title", lines),
                           fixture::talk_user_file("Label", users));
  fixture::TempDir out;
  std::vector<SetSummary> summaries;
  const Pages pages = write_site(
      out, "site", {{make_data_set(DataSetKind::talk, "07", host.dir() + "TALK/"), "talk/07"}},
      plain_site, &summaries);
  EXPECT_EQ(summaries[0].items, 724);
  EXPECT_EQ(summaries[0].display_name, "Label");
  const std::string first = "talk/07/d/2001/02/2001-02-03.html";
  EXPECT_TRUE(has(pages, first, "<title>2001-02-03 からの発言 — 会議室 07 Label — Host</title>"));
  EXPECT_TRUE(has(pages, first, "<h3 id=\"l1\"><a class=\"time\" href=\"#l1\">"));
  EXPECT_TRUE(has(pages, first, "hello &lt;all&gt;"));
  EXPECT_TRUE(has(pages, first, "<h2 id=\"d2001-02-04\">"));
  const std::string& shared = pages.at(first);
  EXPECT_LT(shared.find("late"), shared.find("the clock went back"));
  EXPECT_LT(shared.find("the clock went back"), shared.find("on the 4th"));
  EXPECT_TRUE(has(pages, first, "<a href=\"2001-02-05.html\">次のページ</a>"));
  EXPECT_TRUE(has(pages, "talk/07/d/2001/02/2001-02-05.html", "<a href=\"2001-02-05-2.html\">"));
  EXPECT_TRUE(has(pages, "talk/07/d/2001/02/2001-02-05-2.html", "<a href=\"2001-02-06.html\">"));
  EXPECT_FALSE(has(pages, "talk/07/d/2001/02/2001-02-05-2.html", "the 6th"));
  EXPECT_EQ(pages.count("talk/07/d/2001/02/2001-02-04.html"), 0u);
  const std::string month = "talk/07/m/2001/2001-02.html";
  EXPECT_TRUE(has(pages, month, "href=\"../../d/2001/02/2001-02-03.html#d2001-02-04\">2001-02-04"));
  EXPECT_TRUE(
      has(pages, month, "href=\"../../d/2001/02/2001-02-05-2.html#d2001-02-05\">2001-02-05"));
  EXPECT_TRUE(has(pages, "talk/07/months.html", "2001年2月</a> <span class=\"count\">724 行"));
  EXPECT_TRUE(has(pages, "talk/07/index.html", "<td data-label=\"印\">SK</td>"));
}

// One person's page lists their notes of two boards and their lines of a
// room, under each data set, linked where each is shown.
TEST(PeoplePages, OnePersonAcrossBoardsAndRooms) {
  fixture::TempDir host;
  for (const char* name : {"A", "B"})
    fixture::write_note_file_set(host.path / "BBS", name,
                                 fixture::lay_out_threads({{note(name, "KIV1", "Bas", 0, "x")}}));
  const fixture::TalkLine lines[] = {{"KIV1", {2001, 2, 3, 21, 2, 10}, "hi"}};
  fixture::write_talk_room(host.path / "TALK", "1", fixture::talk_line_file("T", lines),
                           fixture::talk_user_file("L", {}));
  const std::string dir = host.dir();
  fixture::TempDir out;
  const Pages pages =
      write_site(out, "site",
                 {board_set("A", dir + "BBS/", dir + "O/"),
                  board_set("B", dir + "BBS/", dir + "O/"),
                  {make_data_set(DataSetKind::talk, "1", dir + "TALK/"), "talk/1"}});
  std::string person;
  for (const auto& [name, bytes] : pages)
    if (name.starts_with("people/") && name.ends_with("/KIV1.html"))
      person = bytes;
  const std::size_t a = person.find("../../notes/A/t/0/0.html#n1");
  const std::size_t b = person.find("../../notes/B/t/0/0.html#n1");
  const std::size_t line = person.find("../../talk/1/d/2001/02/2001-02-03.html#l1\">hi</a>");
  EXPECT_NE(a, std::string::npos);
  EXPECT_NE(b, std::string::npos);
  EXPECT_NE(line, std::string::npos);
  EXPECT_TRUE(a < b && b < line);
  EXPECT_TRUE(has(pages, "people/index.html",
                  "<td data-label=\"記事\">2</td><td data-label=\"発言\">1</td>"));
}

// With the search: a search page, a link to it, and the folded form of a
// text in half-width kana for the index, beside the text as it is.
TEST(SearchPages, SearchPageAndFoldedTexts) {
  fixture::TempDir host;
  fixture::write_note_file_set(
      host.path / "BBS", "B",
      fixture::lay_out_threads({{note("kana", "AAA", "Bas", 0, fixture::cp932("ﾊﾝｶｸ ＡＢＣ"))}}));
  fixture::TempDir out;
  const Pages pages = write_site(out, "site", {board_set("B", host.dir() + "BBS/", "")},
                                 {"My host", true, "data", 0});
  EXPECT_TRUE(pages.contains("search.html"));
  EXPECT_TRUE(pages.contains("search.js"));
  EXPECT_TRUE(has(pages, "notes/B/t/0/0.html", "<a href=\"../../../../search.html\">検索</a>"));
  EXPECT_TRUE(has(pages, "notes/B/t/0/0.html", "ﾊﾝｶｸ ＡＢＣ</div>"));
  EXPECT_TRUE(has(pages, "notes/B/t/0/0.html", "<div class=\"fold\" hidden>ハンカク ABC"));
  // The export's files, where the site holds them.
  EXPECT_TRUE(has(pages, "notes/B/index.html", "<a href=\"../../data/notes/B.jsonl\">"));
  EXPECT_TRUE(has(pages, "notes/B/index.html", "<a href=\"../../data/manifest.json\">"));
  EXPECT_TRUE(has(pages, "index.html", "<h1>My host</h1>"));
}

} // namespace
} // namespace zudezuv::site
