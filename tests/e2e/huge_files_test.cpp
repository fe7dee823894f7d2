// Files past the 2 GiB and 4 GiB marks and rooms past 2^31 lines, made
// sparse so that they cost no disk. Offsets and counts must be 64-bit all
// the way. (The FILER.CMP larger than 4 GiB is in the library's tests, the
// talk room of 40,000 lines in the talk room's.)
#include "e2e/run_tool.h"
#include "fixture/fixture.h"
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
#include <utility>
#include <vector>

namespace zudezuv::e2e {
namespace {

// Writes a file of `size` bytes that holds `pieces` (offset, bytes) and
// zeros (holes) everywhere else. Gives the reason when the file system will
// not keep such a file sparse; the file is then removed.
std::string write_sparse(const std::string& path, std::uint64_t size,
                         const std::vector<std::pair<std::uint64_t, std::string>>& pieces) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0)
    return "cannot create " + path + ": " + std::strerror(errno);
  std::string failure;
  if (::ftruncate(fd, static_cast<off_t>(size)) != 0)
    failure = "cannot make a file of " + std::to_string(size) + " bytes: " + std::strerror(errno);
  for (const auto& [offset, bytes] : pieces)
    if (failure.empty() && ::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset)) !=
                               static_cast<ssize_t>(bytes.size()))
      failure = "cannot write at " + std::to_string(offset) + ": " + std::strerror(errno);
  struct stat status;
  if (failure.empty() &&
      (::fstat(fd, &status) != 0 || static_cast<std::uint64_t>(status.st_blocks) * 512 > 1 << 24))
    failure = "the file system does not keep files sparse";
  ::close(fd);
  if (!failure.empty())
    ::unlink(path.c_str());
  return failure;
}

// Notes whose texts lie across the 2 GiB mark (a signed 32-bit offset turns
// negative there), just past it, and across the 4 GiB mark (offset plus
// length runs past 32 bits).
TEST(HugeFiles, NoteTextsBeyondTwoAndFourGib) {
  fixture::TempDir dir;
  const std::uint64_t two_gib = 0x80000000u, four_gib = 0x100000000u;
  std::string reason = write_sparse(
      dir.dir() + "N.CMP", four_gib + 4,
      {{two_gib - 6, "xx\r\nyy"}, {two_gib, "beyond\r\n2GiB"}, {four_gib - 4, "end\r\n4G!"}});
  if (!reason.empty())
    GTEST_SKIP() << reason;
  auto note = [](const char* title, std::uint32_t offset, std::uint32_t length) {
    return fixture::note_record(
               {.title = title, .kind = "Bas", .text_offset = offset, .text_length = length})
        .bytes;
  };
  fixture::write_file(
      dir.path / "N.IDX",
      fixture::join({note("Across2G", 0x7FFFFFFAu, 12), note("At2G", 0x80000000u, 12),
                     note("Across4G", 0xFFFFFFFCu, 8), note("Last", 0xFFFFFFFFu, 0xFFFF)}));
  fixture::write_file(dir.path / "N.BAS",
                      fixture::join({fixture::base_note_entry(0), fixture::base_note_entry(1),
                                     fixture::base_note_entry(2), fixture::base_note_entry(3)}));
  dir.write("ALIAS.BBS", "");
  dir.write("N.MSG", "");
  auto shown = [](const char* title, const char* bytes, const std::string& lines) {
    return "Note 1         (N)\r\n[ BASENOTE ]\r\nTitle: " + std::string(title) +
           "\r\nBytes: " + bytes + "Date : 12:00am  1/ 1/80  Author:  ()\r\n\r\n" + lines + "\r\n";
  };
  ToolRun run = run_zudezuv({"/BA", "N", dir.dir(), dir.dir()});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, shown("Across2G", "12      ", "xx\r\nyybeyond\r\n") +
                         shown("At2G", "12      ", "beyond\r\n2GiB\r\n") +
                         shown("Across4G", "8       ", "end\r\n4G!\r\n") +
                         // as far as the file holds it: CR at 4 GiB - 1, then LF 4 G !
                         shown("Last", "65535   ", "\r\n4G!\r\n"));
}

// A line file of 2^31 + 1 records: the heading counts 2^31 lines. The listing
// of that many lines is cut short by closing the pipe once the heading is in.
TEST(HugeFiles, TalkRoomOfMoreThanTwoToThe31Lines) {
  fixture::TempDir dir;
  const std::uint64_t records = (std::uint64_t{1} << 31) + 1;
  std::string reason = write_sparse(dir.dir() + "R1.IDX", records * fixture::talk_line_size,
                                    {{0, fixture::talk_room_header("Vast").bytes}});
  if (!reason.empty())
    GTEST_SKIP() << reason;
  dir.write("R1.USR", fixture::talk_user_header("lab").bytes);
  ToolRun run = run_zudezuv({"/TI", "1", dir.dir()}, {.close_stdout_after = 4096});
  EXPECT_EQ(run.out.substr(0, run.out.find("\r\n")),
            "Room [1] : lab    ; Title \"Vast\" (2147483648 lines.)");
  EXPECT_EQ(run.status, 128 + SIGPIPE) << "the listing goes on until the reader leaves";
  EXPECT_EQ(run.err, "");
}

} // namespace
} // namespace zudezuv::e2e
