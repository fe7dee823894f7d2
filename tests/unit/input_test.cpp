#include "common/diagnostics.h"
#include "common/input.h"
#include "common/output.h"
#include "fixture/fixture.h"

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

// A path tried again is not reported again, and a path that opens leaves
// the run's status alone.
TEST(OpenInput, EachPathIsReportedOnceAndOpenedOnesAreKept) {
  fixture::TempDir dir;
  const std::string there = dir.write("THERE", "abc");
  RecordedRun run;
  EXPECT_GE(open_input(there).fd, 0);
  EXPECT_FALSE(run_diagnostics().file_not_opened);
  EXPECT_LT(open_input(dir.dir() + "GONE").fd, 0);
  EXPECT_LT(open_input(dir.dir() + "GONE").fd, 0);
  EXPECT_TRUE(run_diagnostics().file_not_opened);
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

} // namespace
} // namespace zudezuv
