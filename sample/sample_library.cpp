// The sample file library, FILER/SAMPLE/: five entries, newest first as the
// host keeps them, one of them deleted (number 0, which the listings pass
// over). The Japanese texts are Shift-JIS, written as escapes; each line
// shows the text and its meaning beside it.
#include "fixture/library_fixture.h"
#include "sample/sample.h"

namespace zudezuv::sample {

using fixture::crlf_lines;
using fixture::date_word;
using fixture::time_word;

void write_library(const std::filesystem::path& root) {
  const std::string yamada = "\x8E\x52\x93\x63\x91\xBE\x98\x59"; // 山田太郎 (Yamada Tarō)
  const std::string sato = "\x8D\xB2\x93\xA1\x89\xD4\x8E\x71";   // 佐藤花子 (Satō Hanako)
  fixture::LibraryFiles files = fixture::lay_out_library({
      {.number = 12,
       .type = 'B',
       .filename = "KIVTERM3.LZH",
       .date = date_word(1996, 4, 12),
       .author_id = "KIV00001",
       .author_name = yamada,
       // 通信ソフト KIVTERM 第3版: "communication software KIVTERM, 3rd edition"
       .desc = "\x92\xCA\x90\x4D\x83\x5C\x83\x74\x83\x67 KIVTERM \x91\xE6"
               "3\x94\xC5",
       .access = 128,
       .kind = "LZH",
       .size = 187392,
       .stamp_time = time_word(22, 41, 6),
       .stamp_date = date_word(1996, 4, 10),
       .description = crlf_lines({
           // KIV 用の通信ソフトです。: "A communication program for KIV."
           "KIV \x97\x70\x82\xCC\x92\xCA\x90\x4D\x83\x5C\x83\x74\x83\x67\x82\xC5\x82\xB7\x81\x42",
           // ファイル転送（XMODEM）に対応しました。: "Now supports file transfer (XMODEM)."
           "\x83\x74\x83\x40\x83\x43\x83\x8B\x93\x5D\x91\x97\x81\x69XMODEM\x81\x6A\x82\xC9\x91"
           "\xCE\x89\x9E\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81\x42",
           "",
           // 解凍は LHA で行ってください。: "Please unpack it with LHA."
           "\x89\xF0\x93\x80\x82\xCD LHA \x82\xC5\x8D\x73\x82\xC1\x82\xC4\x82\xAD\x82\xBE\x82\xB3"
           "\x82\xA2\x81\x42",
       })},
      {.number = 0, // deleted: kept in the files, never listed
       .type = 'B',
       .filename = "OLDTERM.LZH",
       .date = date_word(1995, 11, 2),
       .author_id = "KIV00001",
       .author_name = yamada,
       // 旧版の通信ソフト: "the old edition of the communication software"
       .desc = "\x8B\x8C\x94\xC5\x82\xCC\x92\xCA\x90\x4D\x83\x5C\x83\x74\x83\x67",
       .access = 311,
       .kind = "LZH",
       .size = 150021,
       .stamp_time = time_word(20, 2, 14),
       .stamp_date = date_word(1995, 11, 1),
       .description = crlf_lines({
           // このエントリは削除されました。: "This entry has been deleted."
           "\x82\xB1\x82\xCC\x83\x47\x83\x93\x83\x67\x83\x8A\x82\xCD\x8D\xED\x8F\x9C\x82\xB3\x82"
           "\xEA\x82\xDC\x82\xB5\x82\xBD\x81\x42",
       })},
      {.number = 11,
       .type = 'T',
       .filename = "README.TXT",
       .date = date_word(1996, 4, 1),
       .author_id = "SYSOP",
       .author_name = "Sysop",
       .desc = "How to use this library",
       .access = 1024,
       .kind = "TEXT",
       .size = 2048,
       .stamp_time = time_word(9, 0, 0),
       .stamp_date = date_word(1996, 4, 1),
       .description = crlf_lines({
           "Welcome to the file library.",
           "Each entry has a one-line summary (Desc.) and",
           "a longer description like this one.",
       })},
      {.number = 7,
       .type = 'B',
       .filename = "SHOGI.LZH",
       .date = date_word(1995, 12, 24),
       .author_id = "KIV00023",
       .author_name = sato,
       // 将棋ゲーム（棋譜の再生つき）: "shogi game (with game record replay)"
       .desc = "\x8F\xAB\x8A\xFB\x83\x51\x81\x5B\x83\x80\x81\x69\x8A\xFB\x95\x88\x82\xCC\x8D\xC4"
               "\x90\xB6\x82\xC2\x82\xAB\x81\x6A",
       .access = 57,
       .kind = "\x83\x51\x81\x5B\x83\x80", // ゲーム: "game"
       .size = 96512,
       .stamp_time = time_word(18, 30, 42),
       .stamp_date = date_word(1995, 12, 23),
       .description = crlf_lines({
           // 将棋の対局ができます。: "You can play a game of shogi."
           "\x8F\xAB\x8A\xFB\x82\xCC\x91\xCE\x8B\xC7\x82\xAA\x82\xC5\x82\xAB\x82\xDC\x82\xB7\x81"
           "\x42",
           // 棋譜ファイル（.KIF）を読み込んで再生します。: "It reads game record files
           // (.KIF) and replays them."
           "\x8A\xFB\x95\x88\x83\x74\x83\x40\x83\x43\x83\x8B\x81\x69.KIF\x81\x6A\x82\xF0\x93\xC7"
           "\x82\xDD\x8D\x9E\x82\xF1\x82\xC5\x8D\xC4\x90\xB6\x82\xB5\x82\xDC\x82\xB7\x81\x42",
           // 駒の動かし方は SHOGI.DOC を見てください。: "See SHOGI.DOC for how the pieces move."
           "\x8B\xEE\x82\xCC\x93\xAE\x82\xA9\x82\xB5\x95\xFB\x82\xCD SHOGI.DOC \x82\xF0\x8C\xA9"
           "\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2\x81\x42",
       })},
      {.number = 2,
       .type = 'T',
       .filename = "MEMBERS.LST",
       .date = date_word(1995, 6, 1),
       .author_id = "SYSOP",
       .author_name = "Sysop",
       .desc = "Member list",
       .access = 3,
       .kind = "TEXT",
       .size = 5120,
       .stamp_time = time_word(23, 59, 58),
       .stamp_date = date_word(1995, 5, 31),
       // No CR LF after the last line: the listing's closing line end ends it.
       .description = "Members as of June 1995.\r\nUpdated every month."},
  });
  fixture::write_library_files(root / "FILER" / "SAMPLE", files);
}

} // namespace zudezuv::sample
