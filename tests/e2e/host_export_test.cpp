// zudezuv-host export on the fixture host: each file as its single
// zudezuv-json run writes it, the same for every number of jobs, digests of
// the files read that sha256sum accepts, names kept inside OUT, and no OUT that looks
// complete after a run that did not end well.
#include "e2e/run_tool.h"
#include "fixture/fixture.h"
#include "fixture/host_fixture.h"
#include "fixture/library_fixture.h"
#include "fixture/notes_fixture.h"
#include "fixture/talk_fixture.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace zudezuv::e2e {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

ToolRun run_host(const std::vector<std::string>& args) {
  return run_program(ZUDEZUV_HOST_BINARY, args);
}

std::string read_file(const fs::path& path) {
  std::ifstream stream(path, std::ios::binary);
  std::ostringstream content;
  content << stream.rdbuf();
  return content.str();
}

// Every regular file below `dir`, by its path relative to it, with its bytes.
std::map<std::string, std::string> tree_of(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    if (entry.is_regular_file())
      files[fs::relative(entry.path(), dir).string()] = read_file(entry.path());
  }
  return files;
}

struct Exported {
  fixture::TempDir host, work;
  ToolRun run;
  std::string out;
  json manifest;

  explicit Exported(const std::string& jobs = "4") {
    fixture::write_fixture_host(host.path);
    out = work.dir() + "OUT";
    run = run_host({"export", "-j", jobs, host.dir(), out + "/"});
    manifest = json::parse(read_file(out + "/manifest.json"));
  }
};

TEST(HostExport, EachFileIsItsSingleExportAndTheManifestSaysWhatWasRead) {
  Exported e;
  EXPECT_EQ(e.run.status, 3);
  EXPECT_EQ(e.run.err, "zudezuv-host: " + e.host.dir() +
                           "BBS/chat.MSG: No such file or directory\nzudezuv-host: " +
                           e.host.dir() + "TALK/R07.USR: No such file or directory\n");
  EXPECT_EQ(e.run.out, "");
  const json& sets = e.manifest["data_sets"];
  ASSERT_EQ(sets.size(), 8u);
  for (const json& set : sets) {
    const std::vector<std::string> words = set["switch_words"];
    const ToolRun single = run_zudezuv_json(words);
    EXPECT_EQ(read_file(e.out + "/" + set["output"].get<std::string>()), single.out)
        << set["output"];
  }
  const struct {
    const char* output;
    const char* status;
    std::map<std::string, int> records;
  } expected[] = {
      {"notes/%2E%2E.jsonl", "complete", {{"data_set", 1}, {"base_note_entry", 2}, {"note", 3}}},
      {"notes/GENERAL.jsonl", "complete", {{"data_set", 1}, {"base_note_entry", 2}, {"note", 3}}},
      {"notes/a%25b%20c.jsonl", "complete", {{"data_set", 1}, {"base_note_entry", 2}, {"note", 3}}},
      {"notes/chat.jsonl", "files_missing", {{"data_set", 1}, {"base_note_entry", 2}, {"note", 3}}},
      {"library/SAMPLE.jsonl", "complete", {{"data_set", 1}, {"entry", 2}}},
      {"library/tools.jsonl", "partial_records", {{"data_set", 1}, {"entry", 1}, {"partial", 1}}},
      {"talk/07.jsonl", "files_missing", {{"data_set", 1}, {"line", 2}}},
      {"talk/7.jsonl", "complete", {{"data_set", 1}, {"user", 1}, {"line", 2}}},
  };
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(sets[i]["output"], expected[i].output);
    EXPECT_EQ(sets[i]["status"], expected[i].status) << expected[i].output;
    using Counts = std::map<std::string, int>;
    EXPECT_EQ(sets[i]["records"].get<Counts>(), expected[i].records) << expected[i].output;
  }
  // Inputs by their path under ROOT; the one missing is said to be.
  const json& chat = sets[3]["inputs"];
  ASSERT_EQ(chat.size(), 5u);
  EXPECT_EQ(chat[0]["path"], "OTHERS/ALIAS.BBS");
  EXPECT_EQ(chat[1]["path"], "BBS/chat.MSG");
  EXPECT_EQ(chat[1]["opened"], false);
  EXPECT_EQ(chat[2]["path"], "BBS/chat.bas"); // as read, found in other case
  EXPECT_EQ(chat[2]["size"], fs::file_size(e.host.path / "BBS/chat.bas"));
  EXPECT_EQ(e.manifest["directories"]["talk"]["path"], e.host.dir() + "TALK/");
  EXPECT_EQ(e.manifest["tool_version"], ZUDEZUV_VERSION);
}

TEST(HostExport, DigestsAreThoseOfSha256sum) {
  Exported e;
  RunOptions in_root;
  in_root.cwd = e.host.dir();
  const ToolRun inputs =
      run_program("/usr/bin/sha256sum", {"-c", e.out + "/input.sha256"}, in_root);
  EXPECT_EQ(inputs.status, 0) << inputs.out << inputs.err;
  EXPECT_NE(inputs.out.find("BBS/chat.bas: OK\n"), std::string::npos) << inputs.out;
  // The manifest's own digests are those sha256sum gives, file by file.
  for (const json& set : e.manifest["data_sets"]) {
    for (const json& input : set["inputs"]) {
      if (!input["opened"])
        continue;
      const ToolRun sum = run_program("/usr/bin/sha256sum", {input["path"]}, in_root);
      EXPECT_EQ(sum.out.substr(0, 64), input["sha256"]) << input["path"];
      EXPECT_EQ(input["size"], fs::file_size(e.host.path / input["path"].get<std::string>()));
    }
    EXPECT_EQ(set["output_size"], fs::file_size(e.out + "/" + set["output"].get<std::string>()));
  }
}

TEST(HostExport, TheSameBytesForEveryNumberOfJobs) {
  Exported one("1");
  const std::map<std::string, std::string> first = tree_of(one.out);
  fixture::TempDir other;
  const ToolRun eight = run_host({"export", "-j", "8", one.host.dir(), other.dir() + "OUT"});
  EXPECT_EQ(eight.status, one.run.status);
  EXPECT_EQ(eight.err, one.run.err);
  const std::map<std::string, std::string> second = tree_of(other.dir() + "OUT");
  // The manifest names no place of OUT, so all is equal.
  EXPECT_EQ(first, second);
  EXPECT_EQ(first.size(), 10u);
}

TEST(HostExport, NamesFromTheHostStayInsideOutAndRootIsOnlyRead) {
  fixture::TempDir work;
  const fs::path root = work.path / "host";
  fixture::write_fixture_host(root);
  const std::map<std::string, std::string> before = tree_of(root);
  const ToolRun run = run_host({"export", root.string(), (work.path / "OUT").string()});
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(tree_of(root), before);
  // Nothing beside OUT and the host: no temporary directory left.
  std::vector<std::string> beside;
  for (const auto& entry : fs::directory_iterator(work.path))
    beside.push_back(entry.path().filename().string());
  std::sort(beside.begin(), beside.end());
  EXPECT_EQ(beside, (std::vector<std::string>{"OUT", "host"}));
  const std::map<std::string, std::string> written = tree_of(work.path / "OUT");
  EXPECT_EQ(written.count("notes/%2E%2E.jsonl"), 1u); // the board named ".."
  EXPECT_EQ(written.count("notes/a%25b%20c.jsonl"), 1u);
  for (const auto& [path, bytes] : written)
    EXPECT_FALSE(fs::path(path).lexically_normal().string().starts_with("..")) << path;
}

TEST(HostExport, OutMustBeNewOrEmptyAndOutsideTheHost) {
  fixture::TempDir work;
  fixture::write_fixture_host(work.path / "host");
  const std::string host = work.dir() + "host/";
  fs::create_directory(work.path / "empty");
  work.write("full/x", "x");
  work.write("file", "x");
  const struct {
    std::string out;
    int status;
    std::string err;
  } cases[] = {
      {work.dir() + "full", 2,
       "zudezuv-host: " + work.dir() +
           "full: exists and is not empty (the export makes it, or fills an empty one)\n"},
      {work.dir() + "file", 2,
       "zudezuv-host: " + work.dir() + "file: exists and is not a directory\n"},
      {host + "OUT", 2,
       "zudezuv-host: " + host + "OUT: lies inside the host's root " + host +
           ", which the export only reads\n"},
      {work.dir() + "empty/", 3, ""},
  };
  for (const auto& c : cases) {
    const ToolRun run = run_host({"export", "-q", host, c.out});
    EXPECT_EQ(run.status, c.status) << c.out;
    if (!c.err.empty()) {
      EXPECT_EQ(run.err, c.err);
    }
  }
  EXPECT_TRUE(fs::exists(work.path / "empty" / "manifest.json"));
  EXPECT_EQ(read_file(work.path / "full" / "x"), "x");
}

// An export stopped midway: by a write that fails (the file size limit,
// with SIGXFSZ ignored: status 1, the temporary directory removed) or by
// being killed (SIGXFSZ's default). Neither leaves OUT.
TEST(HostExport, AnExportStoppedMidwayLeavesNoOut) {
  fixture::TempDir work;
  fixture::write_fixture_host(work.path / "host");
  const std::string command =
      std::string("ulimit -f 1; exec '") + ZUDEZUV_HOST_BINARY + "' export -j 2 host/ OUT";
  RunOptions here;
  here.cwd = work.dir();
  const ToolRun failed = run_program("/bin/sh", {"-c", "trap '' XFSZ; " + command}, here);
  EXPECT_EQ(failed.status, 1);
  EXPECT_NE(failed.err.find(": write error: File too large\n"), std::string::npos) << failed.err;
  EXPECT_FALSE(fs::exists(work.path / "OUT"));
  std::size_t beside = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(work.path))
    ++beside;
  EXPECT_EQ(beside, 1u); // the host alone

  const ToolRun killed = run_program("/bin/sh", {"-c", command}, here);
  EXPECT_EQ(killed.status, 128 + SIGXFSZ);
  EXPECT_FALSE(fs::exists(work.path / "OUT"));
  // What is left is named as incomplete, beside OUT.
  for (const auto& entry : fs::directory_iterator(work.path)) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(name == "host" || name.starts_with(".OUT.incomplete-")) << name;
  }
}

} // namespace
} // namespace zudezuv::e2e

namespace zudezuv::e2e {
namespace {

// SIGTERM in the middle of an export: the temporary directory is removed,
// OUT is not made, the status says which signal.
TEST(HostExport, AnInterruptedExportRemovesWhatItWrote) {
  fixture::TempDir work;
  fixture::write_fixture_host(work.path / "host");
  // A room large enough to be exported for a while: the largest data set,
  // its job begins first.
  fixture::write_file(work.path / "host" / "TALK" / "R9.IDX", fixture::long_line_file(400'000));
  const std::string script = std::string("'") + ZUDEZUV_HOST_BINARY +
                             "' export -j 1 host/ OUT & pid=$!\n"
                             "until [ -e .OUT.incomplete-*/talk/9.jsonl ]; do :; done\n"
                             "kill -TERM $pid; wait $pid; echo $?\n";
  RunOptions here;
  here.cwd = work.dir();
  const ToolRun run = run_program("/bin/sh", {"-c", script}, here);
  EXPECT_EQ(run.out, "143\n");
  EXPECT_NE(run.err.find("zudezuv-host: export interrupted by SIGTERM; no export was written\n"),
            std::string::npos)
      << run.err;
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(work.path))
    left.push_back(entry.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"host"});
}

} // namespace
} // namespace zudezuv::e2e

namespace zudezuv::e2e {
namespace {

// A board whose name is Shift-JIS, no text of the local file system: its
// file name escaped, the manifest still JSON, the name kept whole.
TEST(HostExport, ANameThatIsNoUtf8) {
  fixture::TempDir work;
  const std::string name = fixture::cp932("掲示");
  fixture::write_note_file_set(work.path / "host" / "BBS", name,
                               fixture::lay_out_threads({{{{.title = "t"}, "x\n"}}}));
  const ToolRun run = run_host({"export", work.dir() + "host", work.dir() + "OUT"});
  EXPECT_EQ(run.status, 3); // no alias list, no title file
  const json manifest = json::parse(read_file(work.path / "OUT" / "manifest.json"));
  const json& set = manifest["data_sets"][0];
  EXPECT_EQ(set["output"], "notes/%8Cf%8E%A6.jsonl");
  EXPECT_EQ(set["name_bytes"], "8c668ea6");
  EXPECT_EQ(set["command"], "zudezuv-json /BA $'\\x8cf\\x8e\\xa6' " + work.dir() + "host/BBS/ " +
                                work.dir() + "host/OTHERS/");
  EXPECT_EQ(
      read_file(work.path / "OUT" / "notes" / "%8Cf%8E%A6.jsonl"),
      run_zudezuv_json({"/BA", name, work.dir() + "host/BBS/", work.dir() + "host/OTHERS/"}).out);
  const ToolRun listed = run_host({"list", work.dir() + "host"});
  EXPECT_NE(listed.out.find("board  \\x8cf\\x8e\\xa6  "), std::string::npos) << listed.out;
}

// The bytes that "hex" stands for, two digits a byte.
std::string from_hex(const std::string& hex) {
  std::string bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return bytes;
}

// Every data set runs again from its manifest entry, whatever its names are:
// from its switch words (with their bytes where they are no UTF-8), and
// from its command, as the manual's jq line takes it.
TEST(HostExport, EveryDataSetRunsAgainFromItsManifestEntry) {
  fixture::TempDir work;
  fixture::write_fixture_host(work.path / "host");
  const std::string name = fixture::cp932("掲示");
  fixture::write_note_file_set(work.path / "host" / "BBS", name,
                               fixture::lay_out_threads({{{{.title = "t"}, "x\n"}}}));
  fixture::write_library_files(work.path / "host" / "FILER" / fixture::cp932("一"),
                               fixture::lay_out_library({{.number = 1, .filename = "F"}}));
  run_program(ZUDEZUV_HOST_BINARY, {"export", "-q", "host", "OUT"}, {.cwd = work.dir()});
  const json manifest = json::parse(read_file(work.path / "OUT" / "manifest.json"));
  std::size_t with_bytes = 0;
  for (const json& set : manifest["data_sets"]) {
    const std::string exported = read_file(work.path / "OUT" / set["output"].get<std::string>());
    std::vector<std::string> words = set["switch_words"].get<std::vector<std::string>>();
    if (set.contains("switch_words_bytes")) {
      ++with_bytes;
      for (std::size_t i = 0; i < words.size(); ++i) {
        if (!set["switch_words_bytes"][i].is_null())
          words[i] = from_hex(set["switch_words_bytes"][i]);
      }
    }
    EXPECT_EQ(run_program(ZUDEZUV_JSON_BINARY, words, {.cwd = work.dir()}).out, exported)
        << set["output"];
    const std::string again =
        work.write("again.sh", "jq -r '.data_sets[] | select(.output == \"" +
                                   set["output"].get<std::string>() +
                                   "\") | .command' OUT/manifest.json | bash | cmp - OUT/" +
                                   set["output"].get<std::string>() + " && echo same\n");
    // The built zudezuv-json first on PATH, as for a reader who installed it.
    const std::string path =
        "PATH=" + fs::path(ZUDEZUV_JSON_BINARY).parent_path().string() + ":" + std::getenv("PATH");
    const ToolRun rerun = run_program("/bin/sh", {again}, {.cwd = work.dir(), .env = {path}});
    EXPECT_EQ(rerun.out, "same\n") << set["output"] << rerun.err;
  }
  EXPECT_EQ(with_bytes, 2u) << "the Shift-JIS board and library";
}

} // namespace
} // namespace zudezuv::e2e

namespace zudezuv::e2e {
namespace {

// A read that fails part way (tests/shim/read_faults.cpp): named once on
// standard error, status 3, the data set marked, its file still that of
// zudezuv-json under the same failure.
TEST(HostExport, AReadErrorIsNamedAndMarked) {
  fixture::TempDir work;
  fixture::write_fixture_host(work.path / "host");
  const std::string cmp = work.dir() + "host/BBS/GENERAL.CMP";
  RunOptions failing{.env = {"LD_PRELOAD=" ZUDEZUV_READ_FAULTS,
                             "ASAN_OPTIONS=verify_asan_link_order=0",
                             "ZUDEZUV_FAULT_READ_FILE=" + cmp, "ZUDEZUV_FAULT_READ_AT=3"}};
  const ToolRun run = run_program(
      ZUDEZUV_HOST_BINARY, {"export", "-j", "3", work.dir() + "host", work.dir() + "OUT"}, failing);
  EXPECT_EQ(run.status, 3);
  EXPECT_NE(run.err.find("zudezuv-host: " + cmp + ": read error: Input/output error\n"),
            std::string::npos)
      << run.err;
  const json manifest = json::parse(read_file(work.path / "OUT" / "manifest.json"));
  const json& general = manifest["data_sets"][1];
  EXPECT_EQ(general["status"], "read_error");
  EXPECT_EQ(general["inputs"][4]["read_error"], "Input/output error");
  EXPECT_EQ(general["records"]["read_error"], 1) << "the export's closing record, counted";
  EXPECT_EQ(read_file(work.path / "OUT" / "notes" / "GENERAL.jsonl"),
            run_program(ZUDEZUV_JSON_BINARY,
                        general["switch_words"].get<std::vector<std::string>>(), failing)
                .out);
  const ToolRun listed = run_program(ZUDEZUV_HOST_BINARY, {"list", work.dir() + "host"}, failing);
  EXPECT_EQ(listed.status, 3);
  EXPECT_NE(listed.out.find("read error BBS/GENERAL.CMP"), std::string::npos) << listed.out;
}

} // namespace
} // namespace zudezuv::e2e
