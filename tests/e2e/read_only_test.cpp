// The tool never changes the files it lists: over data sets whose files and
// directories are read-only, every listing prints what it prints over
// writable ones, and afterwards no byte, no time stamp and no directory
// entry has changed.
#include "e2e/data_sets.h"
#include "e2e/run_tool.h"
#include "fixture/fixture.h"

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iostream>
#include <iterator>
#include <linux/fs.h>
#include <map>
#include <string>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace zudezuv::e2e {
namespace {

namespace fs = std::filesystem;

std::string contents(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

struct stat status_of(const std::string& path) {
  struct stat status {};
  EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
  return status;
}

bool same_time(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

std::vector<std::string> entries(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Sets the access time to 2001 and the modification time to 2002: an access
// time older than the modification time is one that a read would renew,
// even on a file system mounted relatime.
void set_old_times(const std::string& path) {
  const timespec times[2] = {{978307200, 0}, {1009843200, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// Makes files and directories read-only, and writable again when it goes.
// The superuser may write whatever the permission bits say, so for it they
// are also made immutable, where the file system allows that.
struct ReadOnlyPaths {
  std::vector<std::string> paths;
  std::vector<std::string> immutable;

  static bool set_immutable(const std::string& path, bool on) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
      return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
      flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
      done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
  }

  void make(const std::string& path, bool dir) {
    ASSERT_EQ(::chmod(path.c_str(), dir ? 0555 : 0444), 0) << path;
    paths.push_back(path);
    if (::geteuid() == 0 && set_immutable(path, true))
      immutable.push_back(path);
  }

  ~ReadOnlyPaths() {
    for (const std::string& path : immutable)
      set_immutable(path, false);
    for (const std::string& path : paths)
      ::chmod(path.c_str(), 0755);
  }
};

TEST(ReadOnly, ListingsChangeNothingOfWhatTheyRead) {
  DataSets sets;
  const std::vector<std::string> dirs = {sets.path(""), sets.path("BBS"), sets.path("OTHERS"),
                                         sets.path("LIB"), sets.path("TALK")};
  std::map<std::string, std::string> bytes;
  for (const std::string& file : data_set_files)
    bytes[sets.path(file)] = contents(sets.path(file));

  // Whether this file system keeps access times at all: a plain read of a
  // file of another directory must renew its old access time.
  fixture::TempDir other;
  const std::string control = other.write("control", "x");
  set_old_times(control);
  contents(control);
  const bool atime_kept = !same_time(status_of(control).st_atim, timespec{978307200, 0});

  ReadOnlyPaths read_only;
  for (const auto& [path, content] : bytes) {
    set_old_times(path);
    read_only.make(path, false);
  }
  std::map<std::string, std::vector<std::string>> listed;
  for (const std::string& dir : dirs) {
    listed[dir] = entries(dir);
    set_old_times(dir);
    read_only.make(dir, true);
  }
  std::map<std::string, struct stat> before;
  for (const std::string& path : read_only.paths)
    before[path] = status_of(path);

  for (const std::string& switch_word : every_switch) {
    ToolRun run = sets.run(switch_word);
    EXPECT_EQ(run.status, 0) << switch_word;
    EXPECT_EQ(run.err, "") << switch_word;
    EXPECT_EQ(run.out, data_set_listing(switch_word)) << switch_word;
  }
  EXPECT_EQ(run_zudezuv({}, {.cwd = sets.path("")}).status, 0);

  // The tool opens with O_NOATIME where that is allowed: for the files'
  // owner (the test) and for the superuser.
  const bool atime_spared = ::geteuid() == 0 || ::geteuid() == before.begin()->second.st_uid;
  for (const std::string& path : read_only.paths) {
    struct stat after = status_of(path);
    const struct stat& was = before[path];
    EXPECT_EQ(after.st_size, was.st_size) << path;
    EXPECT_EQ(after.st_mode, was.st_mode) << path;
    EXPECT_TRUE(same_time(after.st_mtim, was.st_mtim)) << path << ": modification time";
    EXPECT_TRUE(same_time(after.st_ctim, was.st_ctim)) << path << ": change time";
    if (atime_spared) {
      EXPECT_TRUE(same_time(after.st_atim, was.st_atim)) << path << ": access time";
    }
  }
  for (const std::string& dir : dirs)
    EXPECT_EQ(entries(dir), listed[dir]) << dir << ": entries created or removed";
  for (const auto& [path, content] : bytes)
    EXPECT_EQ(contents(path), content) << path;

  if (!atime_kept)
    std::cout << "note: this file system does not keep access times; they were not checked\n";
}

} // namespace
} // namespace zudezuv::e2e
