// Data files whose reads fail part way, as on a failing disk: the read
// error is named once on standard error, the status is 3, and the listing
// goes on as far as it can: it is the listing of the file cut where the
// read failed. The failures come from a preloaded library (see
// tests/shim/read_faults.cpp) that fails every read of one file from a
// given byte on.
#include "e2e/data_sets.h"
#include "e2e/json_lines.h"
#include "e2e/run_tool.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace zudezuv::e2e {
namespace {

namespace fs = std::filesystem;

// The switches that read `file` of the data sets up to its last byte.
std::vector<std::string> switches_reading(const std::string& file) {
  if (file == "BBS/N.CMP")
    return {"/BA"};
  if (file == "LIB/FILER.CMP")
    return {"/FA"};
  if (file.starts_with("BBS/") || file.starts_with("OTHERS/"))
    return {"/BA", "/BI"};
  if (file.starts_with("LIB/"))
    return {"/FA", "/FI"};
  return {"/TA", "/TI"};
}

// Where reads of `file` are made to fail: at its first byte, in its middle
// and in its last record (the title file only within its first line, the
// one line read of it).
std::vector<std::uint64_t> failure_points(const std::string& file, std::uint64_t size) {
  if (file == "BBS/N.MSG")
    return {0, 3};
  return {0, size / 2, size - 1};
}

RunOptions failing_reads(const std::string& path, std::uint64_t at,
                         std::vector<std::string> more = {}) {
  more.push_back("LD_PRELOAD=" ZUDEZUV_READ_FAULTS);
  // The sanitizers' runtime would otherwise insist on coming first.
  more.push_back("ASAN_OPTIONS=verify_asan_link_order=0");
  more.push_back("ZUDEZUV_FAULT_READ_FILE=" + path);
  more.push_back("ZUDEZUV_FAULT_READ_AT=" + std::to_string(at));
  return {.env = more};
}

// The first line of a listing, with its line end.
std::string first_line(const std::string& listing) {
  return listing.substr(0, listing.find("\r\n") + 2);
}

// Calls check(sets, cut, file, at, switch_word) for each data file, each
// place where its reads are made to fail and each switch that reads it,
// `cut` being the data sets with that file cut at that place.
template <class Check>
void for_each_failure(const Check& check) {
  const DataSets sets;
  for (const std::string& file : data_set_files) {
    const std::uint64_t size = fs::file_size(sets.path(file));
    for (const std::uint64_t at : failure_points(file, size)) {
      const DataSets cut;
      fs::resize_file(cut.path(file), at);
      for (const std::string& switch_word : switches_reading(file)) {
        SCOPED_TRACE(file + " failing at " + std::to_string(at) + " under " + switch_word);
        check(sets, cut, file, at, switch_word);
      }
    }
  }
}

TEST(ReadErrors, TheListingIsThatOfTheFileCutWhereTheReadFailed) {
  for_each_failure([](const DataSets& sets, const DataSets& cut, const std::string& file,
                      std::uint64_t at, const std::string& switch_word) {
    const ToolRun run = sets.run(switch_word, failing_reads(sets.path(file), at));
    std::string expected = cut.run(switch_word).out;
    // The room's heading counts the lines from the line file's size,
    // taken before any of them is read: all of them, read or not.
    if (file == "TALK/R1.IDX" && expected.starts_with("Room ")) {
      const std::string whole = sets.run(switch_word).out;
      expected.replace(0, first_line(expected).size(), first_line(whole));
    }
    EXPECT_EQ(run.out, expected);
    EXPECT_EQ(run.err, "zudezuv: " + sets.path(file) + ": read error: Input/output error\n");
    EXPECT_EQ(run.status, 3);
  });
}

// The member of the export's "files" that names each data file.
const std::map<std::string, std::string> export_file_names = {
    {"BBS/N.BAS", "base_note_table"},       {"BBS/N.IDX", "note_index"},
    {"BBS/N.CMP", "note_text_file"},        {"BBS/N.MSG", "title_file"},
    {"OTHERS/ALIAS.BBS", "alias_list"},     {"LIB/FILER.IDX", "index_file"},
    {"LIB/FILER.CMP", "description_store"}, {"TALK/R1.IDX", "line_file"},
    {"TALK/R1.USR", "user_file"},
};

std::vector<json> parsed_lines(const std::string& out) {
  std::vector<json> objects;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);)
    objects.push_back(json::parse(line));
  return objects;
}

// The export says which file failed and where, once: in the data set's
// status of that file when the walk had read it before writing the data set
// (the alias list, the title file, a talk file's header), otherwise in a
// closing read_error record. Every other record is that of the file cut
// where the read failed: where the failure begins, or a little after it
// when the walk reads no bytes there (an index listing reads the head
// records alone, the next of which may begin past it).
TEST(ReadErrors, TheExportSaysWhichFileFailedWhereAndHow) {
  for_each_failure([](const DataSets& sets, const DataSets& cut, const std::string& file,
                      std::uint64_t at, const std::string& switch_word) {
    const std::string name = export_file_names.at(file);
    const ToolRun run =
        run_zudezuv_json(sets.command(switch_word), failing_reads(sets.path(file), at));
    EXPECT_EQ(run.err, "zudezuv-json: " + sets.path(file) + ": read error: Input/output error\n");
    EXPECT_EQ(run.status, 3);
    std::vector<json> objects = parsed_lines(run.out);
    ASSERT_FALSE(objects.empty());
    const json status = objects.front().at("file_status").at(name);
    const std::vector<json> closing = records_of(objects, "read_error");
    const bool before_data_set =
        file == "BBS/N.MSG" || file == "OTHERS/ALIAS.BBS" || (file.starts_with("TALK/") && at == 0);
    std::uint64_t failed_at = at;
    if (before_data_set) {
      EXPECT_EQ(status.at("read_error"), "Input/output error");
      EXPECT_EQ(status.at("read_to"), at);
      EXPECT_TRUE(closing.empty());
    } else {
      EXPECT_FALSE(status.contains("read_error"));
      ASSERT_EQ(closing.size(), 1u);
      failed_at = closing[0].at("offset").get<std::uint64_t>();
      EXPECT_GE(failed_at, at);
      EXPECT_LT(failed_at, at + 2 * 105); // within the next record of the index
      EXPECT_EQ(closing[0], json({{"record", "read_error"},
                                  {"file", name},
                                  {"path", sets.path(file)},
                                  {"offset", failed_at},
                                  {"error", "Input/output error"}}));
      EXPECT_EQ(objects.back(), closing[0]);
      objects.pop_back();
    }
    std::vector<json> expected;
    if (failed_at == at) {
      expected = parsed_lines(run_zudezuv_json(cut.command(switch_word)).out);
    } else {
      const DataSets cut_there;
      fs::resize_file(cut_there.path(file), failed_at);
      expected = parsed_lines(run_zudezuv_json(cut_there.command(switch_word)).out);
    }
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(std::vector<json>(objects.begin() + 1, objects.end()),
              std::vector<json>(expected.begin() + 1, expected.end()));
  });
}

// A read that is interrupted by a signal is made again: every listing is
// whole, with nothing on standard error.
TEST(ReadErrors, AnInterruptedReadIsMadeAgain) {
  const DataSets sets(200); // larger than a reader's buffer
  for (const std::string& switch_word : every_switch) {
    SCOPED_TRACE(switch_word);
    const ToolRun run =
        sets.run(switch_word, failing_reads("/nonexistent", 0, {"ZUDEZUV_FAULT_EINTR=1"}));
    EXPECT_EQ(run.out, sets.run(switch_word).out);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
  }
}

} // namespace
} // namespace zudezuv::e2e
