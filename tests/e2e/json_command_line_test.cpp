/*
 * Runs zudezuv-json with right, wrong and missing words and checks the exit status, standard
 * output and standard error of the run. Status 0 goes with usage, help, version and a finished
 * export, 2 with an unknown word, 1 with a failed write, and 128 plus the signal number with a
 * reader that went away. Tests that need data write a small library into a temporary directory of
 * their own.
 */
#include "e2e/json_lines.h"
#include "fixture/fixture.h"
#include "fixture/library_fixture.h"

#include <csignal>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zudezuv::e2e {
namespace {

TEST(JsonCommandLine, NoSwitchPrintsItsOwnUsage) {
  ToolRun run = run_zudezuv_json({});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_TRUE(run.out.starts_with("zudezuv-json"));
  EXPECT_EQ(run.out.find('\r'), std::string::npos) << "LF line ends";
  // The two spaces on both sides tie the match to a switch standing alone in its column; a mention
  // inside a sentence does not count.
  for (const char* word : {"/BA", "/BI", "/FA", "/FI", "/TA", "/TI"})
    EXPECT_NE(run.out.find(std::string("  ") + word + "  "), std::string::npos) << word;
}

TEST(JsonCommandLine, AWordThatIsNoSwitchPrintsNothingAndExits2) {
  const std::string switches =
      "the switches are /BA /BI /FA /FI /TA /TI; try 'zudezuv-json --help')\n";
  // A wrong first word is enough: 'nonsense' fails although /FI follows. An empty first word is
  // unknown too, unlike no word at all, which prints the usage. The hint comes for /ba, which
  // differs from /BA in case alone, and not for /BAX.
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"/ba"}, "zudezuv-json: unknown switch '/ba' (did you mean /BA ? " + switches},
      {{"/BAX"}, "zudezuv-json: unknown switch '/BAX' (" + switches},
      {{""}, "zudezuv-json: unknown switch '' (" + switches},
      {{"nonsense", "/FI", "./"}, "zudezuv-json: unknown switch 'nonsense' (" + switches},
      {{"--utf-8", "/FI"},
       "zudezuv-json: unknown option '--utf-8' (the export is always UTF-8; try 'zudezuv-json "
       "--help')\n"},
      {{"--utf-16", "/FI"},
       "zudezuv-json: unknown option '--utf-16' (try 'zudezuv-json --help')\n"},
  };
  for (const auto& c : cases) {
    ToolRun run = run_zudezuv_json(c.args);
    EXPECT_EQ(run.status, 2) << testing::PrintToString(c.args);
    EXPECT_EQ(run.out, "") << testing::PrintToString(c.args);
    EXPECT_EQ(run.err, c.err) << testing::PrintToString(c.args);
  }
}

TEST(JsonCommandLine, HelpAndVersion) {
  ToolRun help = run_zudezuv_json({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.err, "");
  EXPECT_TRUE(help.out.starts_with("Usage: zudezuv-json [OPTION]... SWITCH PARAMETERS...\n"));
  for (const char* line :
       {"as JSON Lines (UTF-8)", "  /FA LIBDIR/\n", "      reads LIBDIR/FILER.IDX .CMP\n",
        "  3  a data file could not be opened", "man zudezuv-json\n"})
    EXPECT_NE(help.out.find(line), std::string::npos) << line;
  ToolRun version = run_zudezuv_json({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "zudezuv-json " ZUDEZUV_VERSION "\n");
}

// A missing directory word is the current directory, as for zudezuv, and
// is named as missing.
TEST(JsonCommandLine, MissingWordsAreEmptyTexts) {
  fixture::TempDir dir;
  fixture::write_library_files(dir.path, fixture::lay_out_library({{.number = 9}}));
  ToolRun run = run_zudezuv_json({"/FI"}, {.cwd = dir.path.string()});
  // Falling back to the current directory brings a message but is no failure: the status stays 0.
  EXPECT_EQ(run.err, "zudezuv-json: /FI needs the library directory (zudezuv-json /FI LIBDIR/); "
                     "reading FILER.IDX in the current directory\n");
  EXPECT_EQ(run.status, 0);
  // The same export as for the empty word typed, which is named nowhere.
  EXPECT_EQ(run.out, run_zudezuv_json({"/FI", ""}, {.cwd = dir.path.string()}).out);
  // json_export accepts nothing on standard error here, so this call also shows that the typed
  // empty word brings no message.
  const std::vector<json> objects = json_export({"/FI", ""}, {.cwd = dir.path.string()});
  ASSERT_EQ(objects.size(), 2u);
  EXPECT_EQ(objects[0]["library_dir"], "");
  EXPECT_EQ(objects[0]["files"]["index_file"], "FILER.IDX");
  EXPECT_EQ(objects[1]["number"], 9);
}

// A write error wins over a file not opened (the room's line file here).
TEST(JsonCommandLine, AWriteErrorIsReportedAndExits1) {
  fixture::TempDir dir;
  fixture::write_library_files(dir.path, fixture::lay_out_library({{.number = 9}}));
  const std::string write_error = "zudezuv-json: write error: No space left on device\n";
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{}, write_error},
      {{"/FA", dir.dir()}, write_error},
      {{"/TA", "1", dir.dir()}, not_found({dir.dir() + "R1.IDX"}, "zudezuv-json") + write_error},
  };
  for (const auto& c : cases) {
    // /dev/full can be opened but refuses writes with ENOSPC, which gives the "No space left on
    // device" text.
    ToolRun run = run_zudezuv_json(c.args, {.stdout_path = "/dev/full"});
    EXPECT_EQ(run.status, 1) << testing::PrintToString(c.args);
    EXPECT_EQ(run.err, c.err) << testing::PrintToString(c.args);
  }
}

TEST(JsonCommandLine, AReaderThatClosesThePipeEndsItQuietly) {
  fixture::TempDir dir;
  // 20000 entries come to far more output than a Linux pipe holds by default (64 KiB), so the tool
  // is still writing when the reader has gone.
  std::vector<fixture::LibraryRecordFields> entries(20000, {.number = 1, .filename = "A"});
  fixture::write_library_files(dir.path, fixture::lay_out_library(entries));
  ToolRun run = run_zudezuv_json({"/FI", dir.dir()}, {.close_stdout_early = true});
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, 128 + SIGPIPE);
}

} // namespace
} // namespace zudezuv::e2e
