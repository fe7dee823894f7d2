// The sample note file set SAMPLE: four threads with responses, a closed
// thread, an author-write-only one and a deleted base note whose response is
// still there, with Japanese (Shift-JIS) and ASCII texts; and an alias list
// that gives SAMPLE its display name. Japanese texts are written as their
// Shift-JIS bytes, with the text and its reading beside them.
#include "fixture/notes_fixture.h"
#include "sample/sample.h"

#include <string>

namespace zudezuv::sample {
namespace {

using fixture::crlf_lines;
using fixture::Note;

// サンプル掲示板 (sanpuru keijiban, "sample board")
const std::string sample_board = "\x83\x54\x83\x93\x83\x76\x83\x8B\x8C\x66\x8E\xA6\x94\xC2";
// 山田太郎 (Yamada Taro)
const std::string yamada = "\x8E\x52\x93\x63\x91\xBE\x98\x59";
// 鈴木花子 (Suzuki Hanako)
const std::string suzuki = "\x97\xE9\x96\xD8\x89\xD4\x8E\x71";
// 新年のあいさつ (shinnen no aisatsu, "New Year greetings")
const std::string new_year = "\x90\x56\x94\x4E\x82\xCC\x82\xA0\x82\xA2\x82\xB3\x82\xC2";

std::vector<std::vector<Note>> threads() {
  return {
      {
          {{.title = "Welcome to the board",
            .year = 1996,
            .month = 4,
            .day = 1,
            .hours = 9,
            .minutes = 0,
            .author_id = "SYSOP",
            .author_name = "Sysop",
            .kind = "Bas",
            .response_count = 2,
            .note_number = 0},
           crlf_lines({"This is the chat and notices board of our host.",
                       "Say hello here, and read the rules in note 4.", "", "The sysop"})},
          {{.title = "Re: Welcome to the board",
            .year = 1996,
            .month = 4,
            .day = 1,
            .hours = 13,
            .minutes = 25,
            .author_id = "KIV00012",
            .author_name = yamada,
            .kind = "Res",
            .note_number = 1},
           crlf_lines({
               // はじめまして。山田です。 (hajimemashite. Yamada desu.)
               "\x82\xCD\x82\xB6\x82\xDF\x82\xDC\x82\xB5\x82\xC4\x81\x42\x8E\x52\x93\x63\x82\xC5"
               "\x82\xB7\x81\x42",
               // よろしくお願いします。 (yoroshiku onegai shimasu.)
               "\x82\xE6\x82\xEB\x82\xB5\x82\xAD\x82\xA8\x8A\xE8\x82\xA2\x82\xB5\x82\xDC\x82\xB7"
               "\x81\x42",
           })},
          {{.title = "Re: Welcome",
            .year = 1996,
            .month = 4,
            .day = 2,
            .hours = 0,
            .minutes = 10,
            .author_id = "KIV00031",
            .author_name = suzuki,
            .kind = "Res",
            .note_number = 2},
           crlf_lines({"Hello from Hanako. Glad the board is open at last."})},
      },
      {
          {{.title = new_year,
            .year = 1997,
            .month = 1,
            .day = 1,
            .hours = 0,
            .minutes = 5,
            .author_id = "KIV00012",
            .author_name = yamada,
            .kind = "Bas",
            .response_count = 1,
            .note_number = 1,
            .closed = 1},
           crlf_lines({
               // あけましておめでとうございます。 (akemashite omedetou gozaimasu.)
               "\x82\xA0\x82\xAF\x82\xDC\x82\xB5\x82\xC4\x82\xA8\x82\xDF\x82\xC5\x82\xC6\x82\xA4"
               "\x82\xB2\x82\xB4\x82\xA2\x82\xDC\x82\xB7\x81\x42",
               // 今年もよろしくお願いします。 (kotoshi mo yoroshiku onegai shimasu.)
               "\x8D\xA1\x94\x4E\x82\xE0\x82\xE6\x82\xEB\x82\xB5\x82\xAD\x82\xA8\x8A\xE8\x82\xA2"
               "\x82\xB5\x82\xDC\x82\xB7\x81\x42",
           })},
          {{.title = "Re: " + new_year,
            .year = 1997,
            .month = 1,
            .day = 1,
            .hours = 10,
            .minutes = 30,
            .author_id = "SYSOP",
            .author_name = "Sysop",
            .kind = "Res",
            .note_number = 1},
           crlf_lines({
               // おめでとうございます。 (omedetou gozaimasu.)
               "\x82\xA8\x82\xDF\x82\xC5\x82\xC6\x82\xA4\x82\xB2\x82\xB4\x82\xA2\x82\xDC\x82\xB7"
               "\x81\x42",
               "This thread is closed now.",
           })},
      },
      {
          {{.title = "For sale: 28.8k modem",
            .year = 1997,
            .month = 3,
            .day = 15,
            .hours = 21,
            .minutes = 40,
            .author_id = "KIV00045",
            .author_name = "Jiro",
            .kind = "Bas",
            .response_count = 1,
            .note_number = 2,
            .deleted = 1},
           crlf_lines({"Taken down by the sysop: no advertising."})},
          {{.title = "Re: For sale: 28.8k modem",
            .year = 1997,
            .month = 3,
            .day = 16,
            .hours = 8,
            .minutes = 2,
            .author_id = "KIV00031",
            .author_name = suzuki,
            .kind = "Res",
            .note_number = 1},
           crlf_lines({"Is it still for sale?"})},
      },
      {
          {{.title = "Rules of this board",
            .year = 1997,
            .month = 4,
            .day = 1,
            .hours = 12,
            .minutes = 0,
            .author_id = "SYSOP",
            .author_name = "Sysop",
            .kind = "Bas",
            .response_count = 0,
            .note_number = 3,
            .author_write_only = 1},
           crlf_lines({"1. Be kind to each other.", "2. No advertising.",
                       "3. Write in Japanese or English.", "", "Only the sysop writes here."})},
      },
  };
}

} // namespace

void write_notes(const std::filesystem::path& root) {
  fixture::write_note_file_set(root / "BBS", "SAMPLE", fixture::lay_out_threads(threads()));
  fixture::write_file(root / "BBS" / "SAMPLE.MSG", crlf_lines({"Chat and notices"}));
  std::filesystem::create_directories(root / "OTHERS");
  // Pairs of a display name and a note file name; the name is matched
  // without regard to case, so "sample" names SAMPLE.
  fixture::write_file(
      root / "OTHERS" / "ALIAS.BBS",
      crlf_lines({"General chat", "CHAT", sample_board, "sample", "Sysop notices", "NOTICE"}));
}

} // namespace zudezuv::sample
