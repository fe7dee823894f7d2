#include "host/output_dir.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace zudezuv::host {

OutputDir::~OutputDir() {
  if (fd >= 0)
    ::close(fd);
}

namespace {

// OUT without its final '/'s (but "/" stays "/").
std::string without_slashes(std::string_view path) {
  while (path.size() > 1 && path.back() == '/')
    path.remove_suffix(1);
  return std::string(path);
}

// Whether `path` is an empty directory; `error` is set when it cannot be
// read.
bool is_empty_directory(const std::string& path, std::error_code& error) {
  std::filesystem::directory_iterator entries(path, error);
  return !error && entries == std::filesystem::directory_iterator();
}

// The temporary name beside OUT, ".NAME.incomplete-XXXXXX", or empty when
// OUT names nothing that can be made.
std::string temp_pattern(const std::string& final_path) {
  const std::filesystem::path path(final_path);
  const std::string name = path.filename().string();
  if (name.empty() || name == "." || name == "..")
    return {};
  const std::string parent = path.parent_path().string();
  return (parent.empty() ? "" : parent + "/") + "." + name + ".incomplete-XXXXXX";
}

// Opens OUT's parent, for the rename to be written to disk after it.
int open_parent(const std::string& final_path) {
  const std::string parent = std::filesystem::path(final_path).parent_path().string();
  return ::open(parent.empty() ? "." : parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

void sync_and_close(int fd) {
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

} // namespace

int out_inside_host(std::string_view out, const HostTree& tree) {
  return path_inside_tree(tree, without_slashes(out));
}

std::string open_output_dir(OutputDir& dir, std::string_view out, bool& usage) {
  usage = true;
  dir.typed = std::string(out);
  dir.final_path = without_slashes(out);
  struct stat status;
  if (::lstat(dir.final_path.c_str(), &status) == 0) {
    if (!S_ISDIR(status.st_mode))
      return "exists and is not a directory";
    std::error_code error;
    const bool empty = is_empty_directory(dir.final_path, error);
    if (error) {
      usage = false;
      return error.message();
    }
    if (!empty)
      return "exists and is not empty (the export makes it, or fills an empty one)";
  } else if (errno != ENOENT) {
    usage = false;
    return std::strerror(errno);
  }
  std::string pattern = temp_pattern(dir.final_path);
  if (pattern.empty())
    return "names no directory that can be made";
  usage = false;
  // Made in place: nothing is allocated between making the directory and
  // the caller's keeping its path for an emergency.
  dir.temp_path = std::move(pattern);
  if (::mkdtemp(dir.temp_path.data()) == nullptr) {
    dir.temp_path.clear();
    return std::strerror(errno);
  }
  dir.fd = ::open(dir.temp_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
  if (dir.fd < 0) {
    const int error = errno;
    ::rmdir(dir.temp_path.c_str());
    dir.temp_path.clear();
    return std::strerror(error);
  }
  return {};
}

std::string open_output_file(OutputDir& dir, std::string_view out, bool replace, bool& usage) {
  usage = true;
  dir.typed = std::string(out);
  dir.final_path = without_slashes(out);
  struct stat status;
  if (::lstat(dir.final_path.c_str(), &status) == 0) {
    if (S_ISDIR(status.st_mode))
      return "is a directory";
    if (!replace)
      return "exists (--force replaces it)";
  } else if (errno != ENOENT) {
    usage = false;
    return std::strerror(errno);
  }
  std::string pattern = temp_pattern(dir.final_path);
  if (pattern.empty())
    return "names no file that can be made";
  usage = false;
  // Made in place, as the directory is.
  dir.temp_path = std::move(pattern);
  const int fd = ::mkostemp(dir.temp_path.data(), O_CLOEXEC);
  if (fd < 0) {
    dir.temp_path.clear();
    return std::strerror(errno);
  }
  // The mode a file made now would get, not mkstemp's 0600.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  const bool made = ::fchmod(fd, 0666 & ~mask) == 0;
  const int error = errno;
  ::close(fd);
  return made ? std::string() : std::strerror(error);
}

std::string commit_output_file(OutputDir& dir, bool replace, bool& usage) {
  usage = false;
  const int parent_fd = open_parent(dir.final_path);
  const int renamed = replace ? ::rename(dir.temp_path.c_str(), dir.final_path.c_str())
                              : ::renameat2(AT_FDCWD, dir.temp_path.c_str(), AT_FDCWD,
                                            dir.final_path.c_str(), RENAME_NOREPLACE);
  if (renamed != 0) {
    const int error = errno;
    if (parent_fd >= 0)
      ::close(parent_fd);
    usage = error == EEXIST;
    return usage ? "exists (--force replaces it)" : std::strerror(error);
  }
  sync_and_close(parent_fd);
  return {};
}

std::string make_output_subdir(const OutputDir& dir, const std::string& name) {
  if (::mkdirat(dir.fd, name.c_str(), 0777) != 0)
    return std::strerror(errno);
  return {};
}

int create_output_file(const OutputDir& dir, const std::string& folder, const std::string& name) {
  const int folder_fd =
      ::openat(dir.fd, folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
  if (folder_fd < 0)
    return -1;
  // O_EXCL makes a name that already exists fail with EEXIST, so no file is written over.
  const int fd = ::openat(folder_fd, name.c_str(),
                          O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
  // close may change errno, which the caller reads when the result is -1.
  const int error = errno;
  ::close(folder_fd);
  errno = error;
  return fd;
}

std::string commit_output_dir(OutputDir& dir) {
  // The mode mkdtemp gave (0700) becomes what a directory made now would get.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  if (::fchmod(dir.fd, 0777 & ~mask) != 0)
    return std::strerror(errno);
  // Everything written below it, on disk before it is put in place, so
  // that a crash soon after cannot leave an OUT of empty files; syncfs also
  // reports a write that the file system failed since.
  if (::syncfs(dir.fd) != 0)
    return std::strerror(errno);
  // OUT's parent, opened first: once the rename is done, nothing may fail
  // (memory included) that would say the run failed with OUT in place.
  const int parent_fd = open_parent(dir.final_path);
  if (::rename(dir.temp_path.c_str(), dir.final_path.c_str()) != 0) {
    const int error = errno;
    if (parent_fd >= 0)
      ::close(parent_fd);
    return std::strerror(error);
  }
  // The rename itself, on disk.
  sync_and_close(parent_fd);
  return {};
}

void discard_output_dir(const std::string& temp_path) {
  remove_tree_at_once(temp_path.c_str());
}

namespace {

// Empties directory `fd`, reading it with getdents64 into a buffer on the
// stack; removes each entry, going into directories (no deeper than a few
// levels in an export or a site).
void empty_directory(int fd, int depth) {
  alignas(8) char buffer[4096];
  for (;;) {
    ::lseek(fd, 0, SEEK_SET);
    const long got = ::syscall(SYS_getdents64, fd, buffer, sizeof buffer);
    if (got <= 0)
      return;
    bool removed = false;
    for (long at = 0; at < got;) {
      // The kernel's records, which the C library's dirent64 lays out.
      const auto* entry = reinterpret_cast<const struct dirent64*>(buffer + at);
      at += entry->d_reclen;
      const char* name = entry->d_name;
      if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
        continue;
      if (::unlinkat(fd, name, 0) == 0) {
        removed = true;
        continue;
      }
      if (depth > 32)
        continue;
      const int child = ::openat(fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (child < 0)
        continue;
      empty_directory(child, depth + 1);
      ::close(child);
      removed = ::unlinkat(fd, name, AT_REMOVEDIR) == 0 || removed;
    }
    if (!removed)
      return;
  }
}

} // namespace

void remove_tree_at_once(const char* path) {
  if (::unlink(path) == 0)
    return;
  // Other threads may still be writing into it: a few passes take what
  // they make meanwhile.
  for (int pass = 0; pass < 100; ++pass) {
    const int fd = ::open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
      return;
    empty_directory(fd, 0);
    ::close(fd);
    if (::rmdir(path) == 0 || errno == ENOENT)
      return;
  }
}

} // namespace zudezuv::host
