// Output that cannot be written. A full device ends every listing with status
// 1 and one line on standard error; a reader that goes away ends it at once
// and quietly, the Unix way: the tool is killed by SIGPIPE, and where SIGPIPE
// cannot reach it (blocked by the parent) it ends with status 1 and says
// nothing. Either way it stops reading its input: the data sets below would
// take days to list in full, and each test runs under ctest's TIMEOUT.
// (The usage text to a full device is in the command line's tests.)
#include "e2e/data_sets.h"
#include "e2e/run_tool.h"
#include "fixture/fixture.h"
#include "fixture/library_fixture.h"
#include "fixture/notes_fixture.h"
#include "fixture/talk_fixture.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace zudezuv::e2e {
namespace {

const std::string full_device_message = "zudezuv: write error: No space left on device\n";

std::string times(std::string_view part, int n) {
  std::string all;
  for (int i = 0; i < n; ++i)
    all += part;
  return all;
}

// A file of `size` bytes of which only `head` is written; false when the
// file system will not keep the rest as a hole.
bool write_sparse(const std::string& path, std::uint64_t size, const std::string& head) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0)
    return false;
  bool done = ::ftruncate(fd, static_cast<off_t>(size)) == 0 &&
              ::pwrite(fd, head.data(), head.size(), 0) == static_cast<ssize_t>(head.size());
  struct stat status;
  done = done && ::fstat(fd, &status) == 0 && status.st_blocks * 512 < (1 << 24);
  ::close(fd);
  if (!done)
    ::unlink(path.c_str());
  return done;
}

// Data sets whose listings never end in practice, in the layout of DataSets
// (only /FI has none: it prints nothing for the records a hole holds).
//   /BA, /BI: a base-note table of 4 GiB of zero bytes, so 715 million
//             threads of record 0, a note of 65,535 bytes of text
//   /FA:      2,000 entries, each of whose descriptions is the first 4 GiB
//             of FILER.CMP
//   /TA, /TI: a line file of 1 TiB, some 11.7 billion spoken lines
struct EndlessSets {
  fixture::TempDir root;
  bool made = false;

  EndlessSets() {
    std::string text;
    while (text.size() < 65535)
      text += std::string(78, 'x') + "\r\n";
    fixture::write_note_file_set(
        root.path / "BBS", "N",
        {"", fixture::note_record({.title = "Long", .kind = "Bas", .text_length = 65535}).bytes,
         text});
    fixture::write_library_files(
        root.path / "LIB",
        {times(fixture::library_record({.number = 1, .description_length = 0xFFFFFFFFu}), 2000),
         ""});
    fixture::write_talk_room(root.path / "TALK", "1", "", fixture::talk_user_header("lab").bytes);
    root.write("BBS/ALIAS.BBS", "");
    root.write("BBS/N.MSG", "");
    made = write_sparse(path("BBS/N.BAS"), std::uint64_t{1} << 32, "") &&
           write_sparse(path("LIB/FILER.CMP"), std::uint64_t{1} << 32, "") &&
           write_sparse(path("TALK/R1.IDX"), std::uint64_t{1} << 40,
                        fixture::talk_room_header("Endless").bytes);
  }

  std::string path(const std::string& file) const { return root.dir() + file; }

  std::vector<std::string> command(const std::string& switch_word) const {
    if (switch_word == "/BA" || switch_word == "/BI")
      return {switch_word, "N", path("BBS/"), path("BBS/")};
    if (switch_word == "/FA")
      return {switch_word, path("LIB/")};
    return {switch_word, "1", path("TALK/")};
  }
};

const std::vector<std::string> endless_switches = {"/BA", "/BI", "/FA", "/TA", "/TI"};

TEST(OutputFailure, AFullDeviceEndsEveryListingWithStatus1AndOneLine) {
  for (int copies : {1, 2000}) { // one buffer's worth or less, then many
    DataSets sets(copies);
    for (const std::string& switch_word : every_switch) {
      ToolRun run = sets.run(switch_word, {.stdout_path = "/dev/full"});
      EXPECT_EQ(run.status, 1) << switch_word << " of " << copies;
      EXPECT_EQ(run.err, full_device_message) << switch_word << " of " << copies;
    }
  }
  EndlessSets endless;
  if (!endless.made)
    GTEST_SKIP() << "the file system does not keep files sparse";
  for (const std::string& switch_word : endless_switches) {
    ToolRun run = run_zudezuv(endless.command(switch_word), {.stdout_path = "/dev/full"});
    EXPECT_EQ(run.status, 1) << switch_word;
    EXPECT_EQ(run.err, full_device_message) << switch_word;
  }
}

// A listing that writes nothing has no write to fail: only its missing
// files are told.
TEST(OutputFailure, AnEmptyListingHasNoWriteErrorEvenOnAFullDevice) {
  fixture::TempDir empty;
  const std::string d = empty.dir();
  const struct {
    std::vector<std::string> command;
    std::vector<std::string> missing;
  } cases[] = {
      {{"/BA", "N", d, d}, {d + "ALIAS.BBS", d + "N.MSG", d + "N.BAS", d + "N.IDX", d + "N.CMP"}},
      {{"/FA", d}, {d + "FILER.IDX", d + "FILER.CMP"}},
      {{"/TA", "1", d}, {d + "R1.IDX"}},
      {{"/TI", "1", d}, {d + "R1.IDX"}},
  };
  for (const auto& c : cases) {
    ToolRun run = run_zudezuv(c.command, {.stdout_path = "/dev/full"});
    EXPECT_EQ(run.status, 3) << c.command[0];
    EXPECT_EQ(run.err, not_found(c.missing)) << c.command[0];
  }
}

// Runs `switch_word` of the endless data sets (the large ones for /FI) with
// a reader that takes the first bytes and closes the pipe.
ToolRun run_closed_early(const EndlessSets& endless, const DataSets& large,
                         const std::string& switch_word) {
  RunOptions closing{.close_stdout_early = true};
  return switch_word == "/FI" ? large.run(switch_word, closing)
                              : run_zudezuv(endless.command(switch_word), closing);
}

TEST(OutputFailure, AReaderThatLeavesEndsTheToolBySigpipeQuietly) {
  EndlessSets endless;
  if (!endless.made)
    GTEST_SKIP() << "the file system does not keep files sparse";
  DataSets large(20000);
  for (const std::string& switch_word : every_switch) {
    ToolRun run = run_closed_early(endless, large, switch_word);
    EXPECT_EQ(run.status, 128 + SIGPIPE) << switch_word;
    EXPECT_EQ(run.err, "") << switch_word;
    EXPECT_FALSE(run.out.empty()) << switch_word;
  }
}

// A parent that ignores SIGPIPE passes that on to the tool, which restores
// the default; one that blocks it leaves the tool to see EPIPE from write,
// after which it stops as soon and as quietly, with status 1.
TEST(OutputFailure, ReaderLeavingWithSigpipeIgnoredOrBlocked) {
  EndlessSets endless;
  if (!endless.made)
    GTEST_SKIP() << "the file system does not keep files sparse";
  DataSets large(20000);

  struct sigaction ignore {
  }, previous{};
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(::sigaction(SIGPIPE, &ignore, &previous), 0);
  for (const std::string& switch_word : every_switch) {
    ToolRun run = run_closed_early(endless, large, switch_word);
    EXPECT_EQ(run.status, 128 + SIGPIPE) << switch_word << " with SIGPIPE ignored";
    EXPECT_EQ(run.err, "") << switch_word << " with SIGPIPE ignored";
  }
  ::sigaction(SIGPIPE, &previous, nullptr);

  sigset_t pipe_signal, old_mask;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  ASSERT_EQ(::sigprocmask(SIG_BLOCK, &pipe_signal, &old_mask), 0);
  for (const std::string& switch_word : every_switch) {
    ToolRun run = run_closed_early(endless, large, switch_word);
    EXPECT_EQ(run.status, 1) << switch_word << " with SIGPIPE blocked";
    EXPECT_EQ(run.err, "") << switch_word << " with SIGPIPE blocked";
  }
  ::sigprocmask(SIG_SETMASK, &old_mask, nullptr);
}

// In UTF-8, a write of converted text that fails, well past the first
// buffers, stops the listing as soon, with status 1, and as quietly.
TEST(OutputFailure, AWriteOfConvertedTextThatFailsStopsTheListing) {
  EndlessSets endless;
  if (!endless.made)
    GTEST_SKIP() << "the file system does not keep files sparse";
  sigset_t pipe_signal, old_mask;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  ASSERT_EQ(::sigprocmask(SIG_BLOCK, &pipe_signal, &old_mask), 0);
  constexpr std::size_t read_before_closing = 8 << 20;
  for (const std::string& switch_word : endless_switches) {
    std::vector<std::string> command = endless.command(switch_word);
    command.insert(command.begin(), "--utf-8");
    ToolRun run = run_zudezuv(command, {.close_stdout_after = read_before_closing});
    EXPECT_EQ(run.status, 1) << switch_word;
    EXPECT_EQ(run.err, "") << switch_word;
    EXPECT_GE(run.out.size(), read_before_closing) << switch_word;
  }
  ::sigprocmask(SIG_SETMASK, &old_mask, nullptr);
}

} // namespace
} // namespace zudezuv::e2e
