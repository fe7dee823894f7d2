#include "host/output_dir.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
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

bool is_empty_directory(const std::string& path) {
  std::error_code error;
  std::filesystem::directory_iterator entries(path, error);
  return !error && entries == std::filesystem::directory_iterator();
}

} // namespace

std::string open_output_dir(OutputDir& dir, std::string_view out) {
  dir.final_path = without_slashes(out);
  struct stat status;
  if (::lstat(dir.final_path.c_str(), &status) == 0) {
    if (!S_ISDIR(status.st_mode))
      return "exists and is not a directory";
    if (!is_empty_directory(dir.final_path))
      return "exists and is not empty (the export makes it, or fills an empty one)";
  } else if (errno != ENOENT) {
    return std::strerror(errno);
  }
  const std::filesystem::path final_path(dir.final_path);
  const std::string name = final_path.filename().string();
  if (name.empty() || name == "." || name == "..")
    return "names no directory that can be made";
  std::string parent = final_path.parent_path().string();
  std::string pattern = (parent.empty() ? "" : parent + "/") + "." + name + ".incomplete-XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (::mkdtemp(buffer.data()) == nullptr)
    return std::strerror(errno);
  dir.temp_path = buffer.data();
  dir.fd = ::open(dir.temp_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
  if (dir.fd < 0) {
    const int error = errno;
    ::rmdir(dir.temp_path.c_str());
    return std::strerror(error);
  }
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
  const int fd = ::openat(folder_fd, name.c_str(),
                          O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
  const int error = errno;
  ::close(folder_fd);
  errno = error;
  return fd;
}

std::string commit_output_dir(OutputDir& dir) {
  // The mode mkdtemp gave (0700) becomes what a directory made now would get.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(dir.fd, 0777 & ~mask);
  if (::rename(dir.temp_path.c_str(), dir.final_path.c_str()) != 0)
    return std::strerror(errno);
  return {};
}

void discard_output_dir(const std::string& temp_path) {
  std::error_code error;
  // Files may still be made while it goes (by threads that have not seen
  // the end yet): a few more passes take them.
  for (int pass = 0; pass < 10; ++pass) {
    std::filesystem::remove_all(temp_path, error);
    if (!std::filesystem::exists(temp_path, error))
      return;
  }
}

} // namespace zudezuv::host
