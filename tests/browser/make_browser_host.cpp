// The browser test's host: the sample data set, and beside it a board of
// one 600-note thread that runs through a year (and a few short threads), a
// talk room of three days, and text in half-width kana, so that the site's
// pages of long threads, months and people are there to be opened. The
// writer KIV00031 writes on both boards and speaks in the new room.
//   make_browser_host DIR
#include "fixture/fixture.h"
#include "fixture/notes_fixture.h"
#include "fixture/talk_fixture.h"
#include "sample/sample.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace zudezuv;
using fixture::cp932;

// The note's writers in turn: IDs and their names.
constexpr const char* writers[][2] = {
    {"KIV00031", "鈴木花子"}, {"KIV00012", "山田太郎"}, {"SYSOP", "Sysop"}, {"KIV00045", "佐藤"}};

fixture::Note note_at(int index, std::string title, std::string text) {
  fixture::Note note;
  const auto& writer = writers[index % 4];
  note.record.title = std::move(title);
  note.record.author_id = writer[0];
  note.record.author_name = cp932(writer[1]);
  note.record.kind = index == 0 ? "Bas" : "Res";
  note.record.note_number = index;
  // Every fourteen hours from 1995-01-01: the thread runs to December.
  const int hours = index * 14;
  const int day_of_year = hours / 24;
  static constexpr int month_days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int month = 0, day = day_of_year;
  while (day >= month_days[month]) {
    day -= month_days[month];
    ++month;
  }
  note.record.year = 1995;
  note.record.month = month + 1;
  note.record.day = day + 1;
  note.record.hours = hours % 24;
  note.record.minutes = index % 60;
  note.text = std::move(text);
  return note;
}

std::vector<std::vector<fixture::Note>> long_board() {
  std::vector<fixture::Note> thread;
  thread.push_back(note_at(0, cp932("一年続いたスレッド"),
                           cp932("このスレッドには 600 件の記事があります。\r\n"
                                 "どの記事にも番号があり、その番号で記事に行けます。\r\n")));
  for (int i = 1; i < 600; ++i) {
    std::string text = cp932("返信 " + std::to_string(i + 1) + " です。\r\n");
    if (i == 298) // note 299: the word that the search finds typed in full width
      text += cp932("ﾊﾝｶｸ ｶﾀｶﾅ で書いた記事です。\r\n");
    thread.push_back(note_at(i, cp932("Re: 一年続いたスレッド"), text));
  }
  thread.front().record.response_count = 599;
  std::vector<std::vector<fixture::Note>> threads = {thread};
  fixture::Note closed = note_at(0, cp932("閉じたスレッドの例"), cp932("もう書き込めません。\r\n"));
  closed.record.closed = 1;
  closed.record.month = 12;
  closed.record.day = 24;
  threads.push_back({closed});
  fixture::Note wide =
      note_at(2,
              cp932("とても長いタイトルのスレッドで、電話の幅でも折り返して読めるかどうかを確か"
                    "めるためのものです"),
              "A_very_long_word_without_any_space_at_all_that_must_still_fit_on_a_phone_"
              "screen_0123456789\r\n");
  wide.record.kind = "Bas";
  wide.record.note_number = 2;
  threads.push_back({wide});
  return threads;
}

std::string crlf(std::initializer_list<std::string> lines) {
  std::string text;
  for (const std::string& line : lines)
    text += line + "\r\n";
  return text;
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_browser_host DIR\n");
    return 2;
  }
  const std::filesystem::path root = argv[1];
  sample::write_notes(root);
  sample::write_library(root);
  sample::write_talk(root);
  fixture::write_note_file_set(root / "BBS", "LONG", fixture::lay_out_threads(long_board()));
  fixture::write_file(root / "BBS" / "LONG.MSG", crlf({cp932("長いスレッドの掲示板")}));
  fixture::write_file(root / "OTHERS" / "ALIAS.BBS",
                      crlf({"General chat", "CHAT", cp932("サンプル掲示板"), "sample",
                            cp932("長い掲示板"), "LONG"}));
  std::vector<fixture::TalkLine> lines;
  const std::string texts[] = {cp932("こんばんは"), cp932("ﾊﾝｶｸ の発言"), "hello",
                               cp932("また明日")};
  for (int i = 0; i < 12; ++i)
    lines.push_back(
        {i % 2 == 0 ? "KIV00031" : "KIV00012", {1995, 3, 10 + i / 4, 21, i * 3, 0}, texts[i % 4]});
  // The users' names kept here: the records only view them.
  const std::string hanako = cp932("花子"), taro = cp932("太郎");
  const fixture::TalkUser users[] = {{"KIV00031", hanako, fixture::mark_s}, {"KIV00012", taro, 0}};
  fixture::write_talk_room(root / "TALK", "2",
                           fixture::talk_line_file(cp932("三日間の部屋"), lines),
                           fixture::talk_user_file(cp932("三日"), users));
  return 0;
}
