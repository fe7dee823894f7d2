#include "common/diagnostics.h"
#include "common/input.h"
#include "fixture/fixture.h"
#include "output/output.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace zudezuv {
namespace {

// Records that do not divide the reader's buffer are still handed out whole
// and in order, in place; a final fragment is not.
TEST(Reader, NextRecordHandsOutWholeRecordsAcrossRefills) {
  constexpr std::size_t size = 179;
  const std::size_t count = 3 * Reader::capacity / size;
  std::string content;
  for (std::size_t i = 0; i < count; ++i)
    content += std::string(size, static_cast<char>('A' + i % 26));
  content += "fragment";
  fixture::TempDir dir;
  Reader reader;
  open_reader(reader, dir.write("RECORDS", content));
  std::size_t seen = 0;
  while (const unsigned char* record = next_record(reader, size)) {
    ASSERT_EQ(std::string(reinterpret_cast<const char*>(record), size),
              content.substr(seen * size, size))
        << "record " << seen;
    ++seen;
  }
  EXPECT_EQ(seen, count);
  EXPECT_EQ(next_record(reader, size), nullptr);
}

TEST(Reader, MissingFileHasNoRecord) {
  Reader reader;
  open_reader(reader, "/nonexistent/zudezuv/RECORDS");
  EXPECT_EQ(next_record(reader, 6), nullptr);
}

// The run's record, with its messages in memory, for one test; the record
// as it was before comes back after it.
struct RecordedRun {
  Diagnostics saved = std::move(run_diagnostics());
  std::string messages;
  Output out;

  RecordedRun() {
    run_diagnostics() = Diagnostics{};
    attach_memory(out, messages, LineEnds::lf);
    run_diagnostics().messages = &out;
  }
  ~RecordedRun() { run_diagnostics() = std::move(saved); }
};

// A path tried again is not reported again, and a path that opens says
// nothing.
TEST(OpenInput, EachPathIsReportedOnceAndOpenedOnesAreKept) {
  fixture::TempDir dir;
  const std::string there = dir.write("THERE", "abc");
  RecordedRun run;
  EXPECT_GE(open_input(there).fd, 0);
  EXPECT_EQ(run.messages, "");
  EXPECT_LT(open_input(dir.dir() + "GONE").fd, 0);
  EXPECT_LT(open_input(dir.dir() + "GONE").fd, 0);
  EXPECT_EQ(run.messages, "zudezuv: " + dir.dir() + "GONE: No such file or directory\n");
  const FileFacts* facts = find_file_facts(there);
  ASSERT_NE(facts, nullptr);
  EXPECT_TRUE(facts->opened);
  EXPECT_EQ(facts->size, 3u);
  EXPECT_EQ(find_file_facts(dir.dir() + "NEVER"), nullptr);
}

// Only A to Z are folded: a name that differs in a byte above 0x7F is
// another name.
TEST(OpenInput, OnlyAsciiLettersMatchInOtherCase) {
  fixture::TempDir dir;
  dir.write("\x82\xa0name.idx", "x");
  RecordedRun run;
  InputFile found = open_input(dir.dir() + "\x82\xa0NAME.IDX");
  EXPECT_GE(found.fd, 0);
  EXPECT_EQ(find_file_facts(dir.dir() + "\x82\xa0NAME.IDX")->read, dir.dir() + "\x82\xa0name.idx");
  EXPECT_LT(open_input(dir.dir() + "\x82\xc0NAME.IDX").fd, 0);
  EXPECT_LT(open_input(dir.dir() + "\xa2\xa0NAME.IDX").fd, 0);
}

// Directories on the way are found as file names are: the exact name first,
// else the one directory equal to it but for case; a file of that name or two
// directories of it are no directory.
TEST(FindDir, ExactNameFirstElseTheOneInOtherCase) {
  fixture::TempDir host;
  const std::string root = host.dir();
  for (const char* dir : {"bbs", "Filer/lib", "TALK", "talk", "Two", "tWO", "x/file"})
    std::filesystem::create_directories(host.path / dir);
  host.write("others", "a file, not a directory");
  std::filesystem::create_directory_symlink("bbs", host.path / "linked");
  const struct {
    std::string parent, name, found;
  } cases[] = {
      {root, "BBS", root + "bbs/"},
      {root, "bbs", root + "bbs/"},
      {root.substr(0, root.size() - 1), "BBS", root + "bbs/"}, // no final '/'
      {root, "FILER/LIB", root + "Filer/lib/"},
      {root + "FILER/", "LIB", root + "Filer/lib/"},
      {root, "TALK", root + "TALK/"}, // talk beside it: the exact name wins
      {root, "Talk", ""},             // two in other case and no exact one
      {root, "TWO", ""},
      {root, "OTHERS", ""}, // a file
      {root, "LINKED", root + "linked/"},
      {root, "NONE", ""},
      {root + "NONE/", "BBS", ""},
      {root, "X/FILE/", root + "x/file/"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(find_dir(c.parent, c.name), c.found) << c.parent << " " << c.name;
  // Relative to the current directory when the parent is empty.
  const std::filesystem::path here = std::filesystem::current_path();
  std::filesystem::current_path(host.path);
  EXPECT_EQ(find_dir("", "FILER"), "Filer/");
  EXPECT_EQ(find_name("", "FILER", EntryKind::directory).name, "Filer");
  EXPECT_EQ(find_name("", "Others", EntryKind::directory).name, "");
  EXPECT_EQ(find_name("", "Others").name, "others");
  EXPECT_EQ(find_name("", "TWO").others, (std::vector<std::string>{"Two", "tWO"}));
  std::filesystem::current_path(here);
}

// A data file below directories typed in other case than they have is read;
// where the case leaves two directories, the message says which.
TEST(OpenInput, DirectoriesOnTheWayInOtherCase) {
  fixture::TempDir host;
  host.write("bbs/n/NAME.IDX", "abc");
  std::filesystem::create_directories(host.path / "Two");
  std::filesystem::create_directories(host.path / "tWO");
  RecordedRun run;
  EXPECT_GE(open_input(host.dir() + "BBS/N/name.idx").fd, 0);
  EXPECT_EQ(find_file_facts(host.dir() + "BBS/N/name.idx")->read, host.dir() + "bbs/n/NAME.IDX");
  EXPECT_LT(open_input(host.dir() + "TWO/NAME.IDX").fd, 0);
  EXPECT_EQ(run.messages, "zudezuv: " + host.dir() +
                              "TWO/NAME.IDX: 2 directories differ from TWO only in case "
                              "(Two, tWO); none was read\n");
}

} // namespace
} // namespace zudezuv
