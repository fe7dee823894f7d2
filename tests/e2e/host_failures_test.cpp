// zudezuv-host fails safe: whatever ends a run (memory that runs out at any
// allocation, threads that cannot be made, a directory that cannot be read,
// a close or a sync that fails, a signal at a chosen moment, a file that
// changes while it is read), OUT is whole or absent, nothing else is left
// beside it, and the status and message say what happened. The failures
// come from preloaded libraries (tests/shim/).
#include "e2e/run_tool.h"
#include "fixture/fixture.h"
#include "fixture/host_fixture.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace zudezuv::e2e {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

#ifdef ZUDEZUV_SYSTEM_FAULTS
const std::string system_faults = "LD_PRELOAD=" ZUDEZUV_SYSTEM_FAULTS;
#else
const std::string system_faults; // none in a sanitizers' build
#endif
const std::string host_faults = "LD_PRELOAD=" ZUDEZUV_HOST_FAULTS;
const std::string read_faults = "LD_PRELOAD=" ZUDEZUV_READ_FAULTS;
const std::string asan_preload = "ASAN_OPTIONS=verify_asan_link_order=0";

// The fixture host in WORK/host (two of whose files are missing: every
// whole run ends with status 3), and what the verbs make beside it.
struct Work {
  fixture::TempDir dir;
  fs::path root = dir.path / "host";
  fs::path out = dir.path / "OUT";

  Work() { fixture::write_fixture_host(root); }

  // The verb's words: list ROOT, or VERB ROOT OUT.
  std::vector<std::string> words(const std::string& verb) const {
    std::vector<std::string> args = {verb, "-q", root.string() + "/"};
    if (verb != "list")
      args.push_back(out.string());
    return args;
  }

  ToolRun run(const std::string& verb, std::vector<std::string> env) const {
    env.push_back(asan_preload);
    return run_program(ZUDEZUV_HOST_BINARY, words(verb), {.env = env});
  }

  // What is beside the host: OUT when it was made, and anything left.
  std::vector<std::string> beside() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.path)) {
      if (entry.path() != root)
        names.push_back(entry.path().filename().string());
    }
    return names;
  }
};

const std::vector<std::string> nothing_beside{};
const std::vector<std::string> out_beside{"OUT"};

bool ends_with(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The number of allocations after which a whole run fails no more: the
// smallest count of ZUDEZUV_FAULT_ALLOCATIONS_AFTER at which it succeeds.
int allocations_of(const Work& work, const std::string& verb) {
  const auto succeeds = [&](int allowed) {
    fs::remove_all(work.out);
    return work.run(verb,
                    {system_faults, "ZUDEZUV_FAULT_ALLOCATIONS_AFTER=" + std::to_string(allowed)})
               .status == 3;
  };
  int high = 64;
  while (!succeeds(high))
    high *= 2;
  int low = high / 2; // fails, or is the first tried
  while (low + 1 < high) {
    const int middle = (low + high) / 2;
    (succeeds(middle) ? high : low) = middle;
  }
  fs::remove_all(work.out);
  return high;
}

// Memory that runs out from any allocation on, in any thread: status 1, one
// line "zudezuv-host: out of memory" last, no OUT and nothing beside it.
// The points are the first 40 and then 120 spread over the whole run.
TEST(HostFailures, MemoryThatRunsOutAtAnyAllocationLeavesNothing) {
  if (system_faults.empty())
    GTEST_SKIP() << "no allocation failures under the sanitizers";
  for (const std::string verb : {"list", "export", "site", "db"}) {
    Work work;
    const int total = allocations_of(work, verb);
    std::vector<int> points;
    for (int i = 0; i < 40 && i < total; ++i)
      points.push_back(i);
    for (int i = 0; i < 120; ++i)
      points.push_back(40 + (total - 40) * i / 120);
    for (const int allowed : points) {
      const ToolRun run = work.run(
          verb, {system_faults, "ZUDEZUV_FAULT_ALLOCATIONS_AFTER=" + std::to_string(allowed)});
      SCOPED_TRACE(verb + " failing from allocation " + std::to_string(allowed) + " of " +
                   std::to_string(total));
      if (run.status == 3) { // it needed no more than it had
        EXPECT_EQ(work.beside(), verb == "list" ? nothing_beside : out_beside);
        fs::remove_all(work.out);
        continue;
      }
      ASSERT_EQ(run.status, 1) << run.err;
      EXPECT_TRUE(ends_with(run.err, "zudezuv-host: out of memory\n")) << run.err;
      EXPECT_EQ(work.beside(), nothing_beside);
    }
  }
}

// Threads that cannot be made: the work goes on with those there are, or in
// the program's own thread, and gives the same export.
TEST(HostFailures, ThreadsThatCannotBeMadeLeaveTheSameExport) {
  if (system_faults.empty())
    GTEST_SKIP() << "no thread failures under the sanitizers";
  Work work;
  ASSERT_EQ(work.run("export", {}).status, 3);
  const auto whole = fixture::read_tree(work.out);
  for (const char* after : {"0", "1", "2"}) {
    fs::remove_all(work.out);
    std::vector<std::string> args = work.words("export");
    args.insert(args.begin() + 1, {"-j", "4"});
    const ToolRun run =
        run_program(ZUDEZUV_HOST_BINARY, args,
                    {.env = {system_faults, std::string("ZUDEZUV_FAULT_THREADS_AFTER=") + after}});
    EXPECT_EQ(run.status, 3) << after << run.err;
    EXPECT_EQ(fixture::read_tree(work.out), whole) << after;
  }
}

// A directory of the host that cannot be read is named, with status 3,
// under every verb; it is not taken for an empty one.
TEST(HostFailures, AnUnreadableDirectoryIsNamedUnderEveryVerb) {
  for (const char* dir : {"BBS", "FILER", "TALK", "FILER/SAMPLE"}) {
    for (const std::string verb : {"list", "export", "site"}) {
      Work work;
      const std::string path = work.root.string() + "/" + dir + "/";
      const ToolRun run = work.run(verb, {host_faults, "ZUDEZUV_FAULT_DIR=" + path});
      SCOPED_TRACE(verb + " " + dir);
      EXPECT_EQ(run.status, 3);
      EXPECT_NE(run.err.find("zudezuv-host: " + path + ": Permission denied\n"), std::string::npos)
          << run.err;
    }
  }
}

// A close or a sync of what the export writes that fails: status 1, the
// failure said, and no OUT.
TEST(HostFailures, AFailedCloseOrSyncLeavesNoOut) {
  const struct {
    std::string verb;
    std::string fault;
    std::string said;
  } cases[] = {
      {"export", "ZUDEZUV_FAULT_CLOSE=GENERAL.jsonl",
       "GENERAL.jsonl: write error: Input/output error"},
      {"export", "ZUDEZUV_FAULT_CLOSE=manifest.json", "OUT: write error: Input/output error"},
      {"export", "ZUDEZUV_FAULT_SYNC=1", "OUT: write error: Input/output error"},
      {"site", "ZUDEZUV_FAULT_CLOSE=style.css", "style.css: write error: Input/output error"},
      {"site", "ZUDEZUV_FAULT_SYNC=1", "OUT: Input/output error"},
  };
  for (const auto& c : cases) {
    Work work;
    const ToolRun run = work.run(c.verb, {host_faults, c.fault});
    SCOPED_TRACE(c.verb + " " + c.fault);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
    EXPECT_EQ(work.beside(), nothing_beside);
  }
}

// SIGTERM at a chosen moment: while the data sets are written, OUT is not
// made and the status is 143; as OUT is put in place, the run completes
// and says nothing of it.
TEST(HostFailures, ASignalAtAChosenMoment) {
  for (const std::string verb : {"export", "site"}) {
    for (const char* moment : {"notes", "GENERAL.jsonl", "index.html", "OUT"}) {
      Work work;
      const ToolRun run =
          work.run(verb, {host_faults, std::string("ZUDEZUV_FAULT_SIGNAL_AT=") + moment});
      SCOPED_TRACE(verb + " at " + moment);
      if (std::string_view(moment) == "OUT") {
        EXPECT_EQ(run.status, 3) << run.err;
        EXPECT_EQ(run.err.find("interrupted"), std::string::npos) << run.err;
        EXPECT_EQ(work.beside(), out_beside);
        if (verb == "export") {
          const std::string check = work.dir.write(
              "check.sh", "cd '" + work.root.string() + "' && sha256sum --quiet -c '" +
                              work.out.string() + "/input.sha256' && echo ok\n");
          EXPECT_EQ(run_program("/bin/sh", {check}).out, "ok\n");
        }
        continue;
      }
      const bool reached = verb == "export" ? std::string_view(moment) != "index.html"
                                            : std::string_view(moment) != "GENERAL.jsonl";
      if (!reached)
        continue;
      EXPECT_EQ(run.status, 143) << run.err;
      EXPECT_TRUE(ends_with(run.err, "zudezuv-host: " + verb + " interrupted by SIGTERM; no " +
                                         verb + " was written\n"))
          << run.err;
      EXPECT_EQ(work.beside(), nothing_beside);
    }
  }
}

// A file that the host goes on writing while it is exported: the digests
// are of the bytes exported, and the change makes the data set's status and
// the run's say so; sha256sum -c then checks only what is whole.
TEST(HostFailures, AFileThatChangesWhileItIsReadIsNoFileOfTheExport) {
  Work work;
  const std::string room = work.root.string() + "/TALK/R7.IDX";
  const std::uintmax_t size = fs::file_size(room);
  const ToolRun run = work.run("export", {read_faults, "ZUDEZUV_FAULT_CHANGE_FILE=" + room,
                                          "ZUDEZUV_FAULT_CHANGE_TO=" + std::to_string(size + 100)});
  EXPECT_EQ(run.status, 3);
  EXPECT_NE(run.err.find(room + ": read error: the file changed while it was read\n"),
            std::string::npos)
      << run.err;
  const json manifest = json::parse(fixture::read_file(work.out / "manifest.json"));
  const json& seven = manifest["data_sets"].back();
  ASSERT_EQ(seven["name"], "7");
  EXPECT_EQ(seven["status"], "read_error");
  EXPECT_EQ(seven["inputs"][0]["read_error"], "the file changed while it was read");
  EXPECT_FALSE(seven["inputs"][0].contains("sha256"));
  EXPECT_EQ(fixture::read_file(work.out / "input.sha256").find("TALK/R7.IDX"), std::string::npos);

  // zudezuv-json too says that a file cut short under it changed.
  fixture::TempDir again;
  fixture::write_fixture_host(again.path);
  const std::string cut = again.dir() + "TALK/R7.IDX";
  const ToolRun json_run =
      run_program(ZUDEZUV_JSON_BINARY, {"/TA", "7", again.dir() + "TALK/"},
                  {.env = {read_faults, asan_preload, "ZUDEZUV_FAULT_CHANGE_FILE=" + cut,
                           "ZUDEZUV_FAULT_CHANGE_TO=" + std::to_string(fs::file_size(cut) - 10)}});
  EXPECT_EQ(json_run.status, 3);
  EXPECT_NE(json_run.err.find("read error: the file changed while it was read"), std::string::npos)
      << json_run.err;
}

// After a read fails, read_to says where the file's data stops: for a file
// whose every byte fails, its first.
TEST(HostFailures, ReadToIsWhereTheDataStops) {
  Work work;
  const std::string index = work.root.string() + "/BBS/GENERAL.IDX";
  const ToolRun run = work.run(
      "export", {read_faults, "ZUDEZUV_FAULT_READ_FILE=" + index, "ZUDEZUV_FAULT_READ_AT=0"});
  EXPECT_EQ(run.status, 3);
  const json manifest = json::parse(fixture::read_file(work.out / "manifest.json"));
  const json& general = manifest["data_sets"][1];
  ASSERT_EQ(general["name"], "GENERAL");
  EXPECT_EQ(general["inputs"][3]["read_to"], 0);
}

} // namespace
} // namespace zudezuv::e2e
