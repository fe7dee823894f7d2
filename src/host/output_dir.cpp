/*
 * Carries an output directory from the check of OUT to its final rename, with a thread standing by
 * to clean up after a signal. start_output must come before the work and before other threads are
 * made, since only later threads inherit its signal mask. The caller then fills the directory
 * through `fd` and ends with finish_output, or with abandon_output after a failed write. The flag
 * `committed` is what the finishing thread and the signal thread share: until it is set, a signal
 * removes the temporary directory.
 */
#include "host/output_dir.h"

#include "common/diagnostics.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <pthread.h>
#include <sys/stat.h>
#include <thread>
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
  // A directory that cannot be read counts as not empty, so open_output_dir refuses it.
  return !error && entries == std::filesystem::directory_iterator();
}

} // namespace

std::string open_output_dir(OutputDir& dir, std::string_view out) {
  dir.typed = std::string(out);
  dir.final_path = without_slashes(out);
  struct stat status;
  // lstat looks at a link itself, so a link to a directory is refused as no directory. This works
  // only because the final '/'s are gone: with one, the link would be followed.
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
  // An empty OUT gets this far, since lstat gives ENOENT for it, and is refused here for its empty
  // name.
  if (name.empty() || name == "." || name == "..")
    return "names no directory that can be made";
  std::string parent = final_path.parent_path().string();
  // "a/b" gives "a/.b.incomplete-XXXXXX" and "b" gives ".b.incomplete-XXXXXX". Sharing OUT's
  // parent lets the later rename work, as rename cannot cross file systems.
  std::string pattern = (parent.empty() ? "" : parent + "/") + "." + name + ".incomplete-XXXXXX";
  // mkdtemp writes the chosen name over the X's, so it needs a writable buffer with its own
  // terminator.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (::mkdtemp(buffer.data()) == nullptr)
    return std::strerror(errno);
  dir.temp_path = buffer.data();
  dir.fd = ::open(dir.temp_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
  if (dir.fd < 0) {
    // rmdir may change errno, so the reason open failed is kept first.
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
  // O_EXCL makes a name that already exists fail with EEXIST, so no file is written over.
  const int fd = ::openat(folder_fd, name.c_str(),
                          O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
  // close may change errno, which the caller reads when the result is -1.
  const int error = errno;
  ::close(folder_fd);
  errno = error;
  return fd;
}

// umask can be read only by setting it, so it is set to 0 and put back at once. A mask of 022
// gives the directory mode 0755.
std::string commit_output_dir(OutputDir& dir) {
  // The mode mkdtemp gave (0700) becomes what a directory made now would get.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(dir.fd, 0777 & ~mask);
  // rename replaces an empty OUT in one step. If something was put into OUT since the check, it
  // fails and OUT stays as it is.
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
    // exists also gives false when the check itself fails, which ends the passes too.
    if (!std::filesystem::exists(temp_path, error))
      return;
  }
}

// Whether `out` lies inside `root` (or is it): a verb that writes must leave the
// host's copy as it found it.
bool inside_root(std::string_view out, std::string_view root) {
  std::error_code error;
  // weakly_canonical resolves links and ".." in the part of a path that exists, so OUT can be
  // compared before it is made.
  const std::filesystem::path host =
      std::filesystem::weakly_canonical(root.empty() ? "." : std::string(root), error);
  if (error)
    return false;
  const std::filesystem::path target = std::filesystem::weakly_canonical(std::string(out), error);
  if (error)
    return false;
  // The paths are compared by whole components: with root /srv/host, /srv/host/site is inside but
  // /srv/hostile is not. A root ending in '/' may have an empty last component, which the second
  // test below allows for.
  const auto [host_end, target_end] =
      std::mismatch(host.begin(), host.end(), target.begin(), target.end());
  return host_end == host.end() || (std::next(host_end) == host.end() && host_end->empty());
}

namespace {
std::atomic<bool> committed{false};
} // namespace

void mark_committed() {
  committed.store(true);
}

void guard_against_interruption(std::string temp_path) {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGHUP);
  // sigwait needs the signals blocked, in this thread and in those made after it; otherwise one
  // could end the process before any cleanup.
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  // The thread keeps its own copy of the path, so it does not depend on the OutputDir. It is
  // detached and waits until a signal comes or the process ends.
  std::thread([signals, temp_path = std::move(temp_path)] {
    int taken = 0;
    if (sigwait(&signals, &taken) != 0)
      return;
    if (!committed.load())
      discard_output_dir(temp_path);
    static constexpr char message[] = "zudezuv-host: interrupted; nothing was exported\n";
    // After the commit a signal still ends the process, but without removal or message. The exit
    // status follows the shell's custom: SIGINT, 2, gives 130.
    if (!committed.load()) [[maybe_unused]]
      auto ignored = ::write(STDERR_FILENO, message, sizeof message - 1);
    ::_exit(128 + taken);
  }).detach();
}

bool out_inside_root(std::string_view out, std::string_view root, std::string_view verb) {
  if (!inside_root(out, root))
    return false;
  report(quote_if_needed(out) + ": lies inside the host's root " + quote_if_needed(root) +
         ", which the " + std::string(verb) + " only reads");
  return true;
}

bool start_output(OutputDir& dir, std::string_view out) {
  if (const std::string error = open_output_dir(dir, out); !error.empty()) {
    report(quote_if_needed(out) + ": " + error);
    return false;
  }
  // The guard needs the path that mkdtemp chose, so it can start only now.
  guard_against_interruption(dir.temp_path);
  return true;
}

bool finish_output(OutputDir& dir) {
  if (const std::string error = commit_output_dir(dir); !error.empty()) {
    abandon_output(dir, dir.typed, error);
    return false;
  }
  // Set only after the rename has succeeded; set earlier, a signal would leave the temporary
  // directory behind.
  mark_committed();
  return true;
}

void abandon_output(const OutputDir& dir, std::string_view path, std::string_view message) {
  report(quote_if_needed(path) + ": " + std::string(message));
  discard_output_dir(dir.temp_path);
}

} // namespace zudezuv::host
