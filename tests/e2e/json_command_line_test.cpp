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
  for (const char* word : {"/BA", "/BI", "/FA", "/FI", "/TA", "/TI"})
    EXPECT_NE(run.out.find(std::string("  ") + word + "  "), std::string::npos) << word;
}

TEST(JsonCommandLine, AWordThatIsNoSwitchPrintsNothingAndExits2) {
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"/ba"}, {"/BAX"}, {""}, {"nonsense", "/FI", "./"}}) {
    ToolRun run = run_zudezuv_json(args);
    EXPECT_EQ(run.status, 2) << testing::PrintToString(args);
    EXPECT_EQ(run.out, "") << testing::PrintToString(args);
    EXPECT_EQ(run.err, "") << testing::PrintToString(args);
  }
}

// A missing directory word is the current directory, as for zudezuv.
TEST(JsonCommandLine, MissingWordsAreEmptyTexts) {
  fixture::TempDir dir;
  fixture::write_library_files(dir.path, fixture::lay_out_library({{.number = 9}}));
  const std::vector<json> objects = json_export({"/FI"}, {.cwd = dir.path.string()});
  ASSERT_EQ(objects.size(), 2u);
  EXPECT_EQ(objects[0]["library_dir"], "");
  EXPECT_EQ(objects[0]["files"]["index_file"], "FILER.IDX");
  EXPECT_EQ(objects[1]["number"], 9);
}

TEST(JsonCommandLine, AWriteErrorIsReportedAndExits1) {
  fixture::TempDir dir;
  fixture::write_library_files(dir.path, fixture::lay_out_library({{.number = 9}}));
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{}, {"/FA", dir.dir()}, {"/TA", "1", dir.dir()}}) {
    ToolRun run = run_zudezuv_json(args, {.stdout_path = "/dev/full"});
    EXPECT_EQ(run.status, 1) << testing::PrintToString(args);
    EXPECT_EQ(run.err, "zudezuv-json: write error: No space left on device\n")
        << testing::PrintToString(args);
  }
}

TEST(JsonCommandLine, AReaderThatClosesThePipeEndsItQuietly) {
  fixture::TempDir dir;
  std::vector<fixture::LibraryRecordFields> entries(20000, {.number = 1, .filename = "A"});
  fixture::write_library_files(dir.path, fixture::lay_out_library(entries));
  ToolRun run = run_zudezuv_json({"/FI", dir.dir()}, {.close_stdout_early = true});
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, 128 + SIGPIPE);
}

} // namespace
} // namespace zudezuv::e2e
