#include "e2e/expected_text.h"
#include "e2e/run_tool.h"
#include "fixture/fixture.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>

namespace zudezuv::e2e {
namespace {

const char* const usage_utf8 =
    "BBS ホストプログラム kiv の各ファイルの内容を表示します。\n"
    "\n"
    "zudezuv [/BA | /BI | /FA | /FI | /TA | /TI] [パラメータ[…]]\n"
    "\n"
    "  /BA  ノートファイルを全て表示します。\n"
    "       ファイル名、BBSディレクトリ名、OTHERSディレクトリ名を指定します。\n"
    "  /BI  ノートファイルのベースノート一覧を表示します。\n"
    "       ファイル名、BBSディレクトリ名、OTHERSディレクトリ名を指定します。\n"
    "  /FA  ファイルライブラリの内容を逆順で browse 表示します。\n"
    "       FILERディレクトリ内のディレクトリ名を指定します。\n"
    "  /FI  ファイルライブラリの内容を逆順で dir 表示します。\n"
    "       FILERディレクトリ内のディレクトリ名を指定します。\n"
    "  /TA  talk ルームの内容を参加者IDや発言日時も含めて表示します。\n"
    "       ルーム番号、TALKディレクトリ名を指定します。\n"
    "  /TI  talk ルームの内容を表示します。\n"
    "       ルーム番号、TALKディレクトリ名を指定します。\n"
    "\n"
    "ディレクトリ名の末尾にはディレクトリ区切り記号が必要です。\n";

TEST(CommandLine, NoSwitchPrintsTheUsageTextInShiftJis) {
  ToolRun run = run_zudezuv({});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out.size(), 878u); // 860 bytes, 18 of them LF, each leaving as CR LF
  EXPECT_EQ(run.out, printed(cp932(usage_utf8)));
  EXPECT_NE(run.out.find("[\x83p\x83\x89\x83\x81\x81[\x83^[\x81\x63]]"), std::string::npos)
      << "the ellipsis is the double-byte 0x81 0x63";
}

// The one line on standard error names the word and the switches, and the
// switch meant where the word is one in other case or with '-' for '/'.
TEST(CommandLine, AWordThatIsNoSwitchPrintsNothingAndExits2) {
  const std::string switches = "the switches are /BA /BI /FA /FI /TA /TI; try 'zudezuv --help')\n";
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"/ba"}, "zudezuv: unknown switch '/ba' (did you mean /BA ? " + switches},
      {{"/Ba"}, "zudezuv: unknown switch '/Ba' (did you mean /BA ? " + switches},
      {{"/fi", "./"}, "zudezuv: unknown switch '/fi' (did you mean /FI ? " + switches},
      {{"-TI"}, "zudezuv: unknown switch '-TI' (did you mean /TI ? " + switches},
      {{"-ba"}, "zudezuv: unknown switch '-ba' (did you mean /BA ? " + switches},
      {{"/BAX"}, "zudezuv: unknown switch '/BAX' (" + switches},
      {{"/B"}, "zudezuv: unknown switch '/B' (" + switches},
      {{""}, "zudezuv: unknown switch '' (" + switches},
      {{"BA"}, "zudezuv: unknown switch 'BA' (" + switches},
      {{" /BA"}, "zudezuv: unknown switch ' /BA' (" + switches},
      {{"/BA "}, "zudezuv: unknown switch '/BA ' (" + switches},
      {{"/TA\t"}, R"(zudezuv: unknown switch '/TA\t' ()" + switches},
      {{"/\033[2J\a"}, R"(zudezuv: unknown switch '/\033[2J\a' ()" + switches},
      {{"--helpme", "/FI"}, "zudezuv: unknown option '--helpme' (try 'zudezuv --help')\n"},
      {{"--\r\nzudezuv: ok"},
       R"(zudezuv: unknown option '--\r\nzudezuv: ok' (try 'zudezuv --help'))"
       "\n"},
      {{"nonsense", "/FI", "./"}, "zudezuv: unknown switch 'nonsense' (" + switches},
  };
  for (const auto& c : cases) {
    ToolRun run = run_zudezuv(c.args);
    EXPECT_EQ(run.status, 2) << testing::PrintToString(c.args);
    EXPECT_EQ(run.out, "") << testing::PrintToString(c.args);
    EXPECT_EQ(run.err, c.err) << testing::PrintToString(c.args);
  }
}

// Every file the switch reads is named once, as the path was tried; the
// user file only once the line file's header is read, so not here.
TEST(CommandLine, EverySwitchRunsOnMissingFilesNamesEachAndExits3) {
  fixture::TempDir empty;
  const std::string d = empty.dir();
  // (The words left out and past the parameters are named first; their
  // texts are tested with theirs.)
  const struct {
    std::vector<std::string> args;
    std::vector<std::string> missing;
    std::size_t said = 0; // lines said before the files'
  } cases[] = {
      {{"/BA"}, {"ALIAS.BBS", ".MSG", ".BAS", ".IDX", ".CMP"}, 1},
      {{"/BI"}, {"ALIAS.BBS", ".MSG", ".BAS", ".IDX"}, 1},
      {{"/FA"}, {"FILER.IDX", "FILER.CMP"}, 1},
      {{"/FI"}, {"FILER.IDX"}, 1},
      {{"/TA"}, {"R.IDX"}, 1},
      {{"/TI"}, {"R.IDX"}, 1},
      {{"/BA", "NAME", d, d},
       {d + "ALIAS.BBS", d + "NAME.MSG", d + "NAME.BAS", d + "NAME.IDX", d + "NAME.CMP"}},
      {{"/FA", d, "more", "words"}, {d + "FILER.IDX", d + "FILER.CMP"}, 2},
      {{"/TI", "07", d, "/TA"}, {d + "R07.IDX"}, 1},
  };
  for (const auto& c : cases) {
    ToolRun run = run_zudezuv(c.args, {.cwd = d});
    EXPECT_EQ(run.status, 3) << testing::PrintToString(c.args);
    std::size_t files_from = 0;
    for (std::size_t i = 0; i < c.said; ++i)
      files_from = run.err.find('\n', files_from) + 1;
    EXPECT_EQ(run.err.substr(files_from), not_found(c.missing)) << testing::PrintToString(c.args);
  }
}

// A word from the command line, and a name read from a directory, reach
// the message escaped: no control byte gets to the terminal, each message
// stays one line, and UTF-8 is shown as it is only in a UTF-8 locale.
TEST(CommandLine, HostileWordsAndNamesAreEscapedInMessages) {
  fixture::TempDir dir;
  dir.write("TALK/R\033A.IDX", "");
  dir.write("TALK/r\033a.idx", "");
  dir.write("TALK/R1.IDX", "");
  dir.write("FILER/\033]0;title\a/FILER.IDX", "");
  const struct {
    std::vector<std::string> args;
    std::string locale;
    std::string err;
  } cases[] = {
      {{"--utf-8", "/TA", "X\033]0;title\a\rY\nZ", "TALK/"},
       "C",
       R"(zudezuv: 'TALK/RX\033]0;title\a\rY\nZ.IDX': No such file or directory (the only room in TALK/ is 1))"
       "\n"},
      {{"/FI", "FILER/"},
       "C",
       R"(zudezuv: FILER/FILER.IDX: No such file or directory (did you mean 'FILER/\033]0;title\a/' ?))"
       "\n"},
      {{"/TI", "\033a", "TALK/"},
       "C",
       R"(zudezuv: 'TALK/R\033a.IDX': 2 names differ from it only in case ('R\033A.IDX', 'r\033a.idx'); none was read)"
       "\n"},
      {{"/FI", "\xe6\x97\xa5\x83\x65/"},
       "C",
       R"(zudezuv: '\346\227\245\203e/FILER.IDX': No such file or directory)"
       "\n"},
      {{"/FI", "\xe6\x97\xa5\x83\x65/"},
       "C.UTF-8",
       "zudezuv: '\xe6\x97\xa5\\203e/FILER.IDX': No such file or directory\n"},
      {{"/FI", "\xe6\x97\xa5/"},
       "C.UTF-8",
       "zudezuv: \xe6\x97\xa5/FILER.IDX: No such file or directory\n"},
  };
  for (const auto& c : cases) {
    ToolRun run = run_zudezuv(c.args, {.cwd = dir.dir(), .env = {"LC_ALL=" + c.locale}});
    EXPECT_EQ(run.status, 3) << testing::PrintToString(c.args);
    EXPECT_EQ(run.err, c.err) << testing::PrintToString(c.args);
  }
}

TEST(CommandLine, HelpAndVersion) {
  for (const char* word : {"--help", "-h"}) {
    ToolRun run = run_zudezuv({word, "/BA"});
    EXPECT_EQ(run.status, 0) << word;
    EXPECT_EQ(run.err, "") << word;
    EXPECT_TRUE(run.out.starts_with("Usage: zudezuv [OPTION]... SWITCH PARAMETERS...\n")) << word;
    EXPECT_EQ(run.out.find('\r'), std::string::npos) << word << ": LF line ends";
    for (const char* line :
         {"  /BA NAME BBSDIR/ OTHERSDIR/\n",
          "      reads OTHERSDIR/ALIAS.BBS, BBSDIR/NAME.MSG .BAS .IDX .CMP\n", "  /FI LIBDIR/\n",
          "      reads LIBDIR/FILER.IDX\n", "  /TI ROOM TALKDIR/\n",
          "  3  a data file could not be opened", "The manual: man zudezuv\n"})
      EXPECT_NE(run.out.find(line), std::string::npos) << word << ": " << line;
  }
  ToolRun version = run_zudezuv({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.err, "");
  EXPECT_EQ(version.out, "zudezuv " ZUDEZUV_VERSION "\n");
  // After the switch, --help is a parameter like any other word.
  ToolRun parameter = run_zudezuv({"/FI", "--help"});
  EXPECT_EQ(parameter.status, 3);
  EXPECT_EQ(parameter.err, not_found({"--helpFILER.IDX"}));
}

TEST(CommandLine, AFailedWriteExits1WithOneMessage) {
  ToolRun run = run_zudezuv({}, {.stdout_path = "/dev/full"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "zudezuv: write error: No space left on device\n");
}

} // namespace
} // namespace zudezuv::e2e
