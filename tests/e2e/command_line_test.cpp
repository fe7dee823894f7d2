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

TEST(CommandLine, AWordThatIsNoSwitchPrintsNothingAndExits2) {
  const std::vector<std::vector<std::string>> commands = {
      {"/ba"},       {"/Ba"},   {"/BAX"},
      {"/B"},        {""},      {"BA"},
      {" /BA"},      {"/BA "},  {"nonsense", "/FI", "./"},
      {"/fi", "./"}, {"/TA\t"},
  };
  for (const auto& args : commands) {
    ToolRun run = run_zudezuv(args);
    EXPECT_EQ(run.status, 2) << testing::PrintToString(args);
    EXPECT_EQ(run.out, "") << testing::PrintToString(args);
    EXPECT_EQ(run.err, "") << testing::PrintToString(args);
  }
}

TEST(CommandLine, EverySwitchRunsOnMissingFilesAndExits0) {
  fixture::TempDir empty;
  const std::vector<std::vector<std::string>> commands = {
      {"/BA"},
      {"/BI"},
      {"/FA"},
      {"/FI"},
      {"/TA"},
      {"/TI"},
      {"/BA", "NAME", empty.dir(), empty.dir()},
      {"/FA", empty.dir(), "more", "words"},
      {"/TI", "07", empty.dir(), "/TA"},
  };
  for (const auto& args : commands) {
    ToolRun run = run_zudezuv(args, {.cwd = empty.dir()});
    EXPECT_EQ(run.status, 0) << testing::PrintToString(args);
    EXPECT_EQ(run.err, "") << testing::PrintToString(args);
  }
}

TEST(CommandLine, AFailedWriteExits1WithOneMessage) {
  ToolRun run = run_zudezuv({}, {.stdout_path = "/dev/full"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "zudezuv: write error: No space left on device\n");
}

} // namespace
} // namespace zudezuv::e2e
