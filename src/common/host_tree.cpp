#include "common/host_tree.h"

#include "common/ascii_case.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <linux/openat2.h>
#include <new>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace zudezuv {

HostTree::~HostTree() {
  for (const Dir& dir : dirs) {
    if (dir.fd >= 0)
      ::close(dir.fd);
  }
}

int add_tree_dir(HostTree& tree, int fd) {
  struct stat status;
  if (::fstat(fd, &status) != 0) {
    const int error = errno;
    ::close(fd);
    errno = error;
    return -1;
  }
  tree.dirs.push_back({fd, status.st_dev, status.st_ino});
  return static_cast<int>(tree.dirs.size() - 1);
}

namespace {

// The index of the tree's directory that `status` is, or -1.
int tree_dir_of(const HostTree& tree, const struct stat& status) {
  for (std::size_t i = 0; i < tree.dirs.size(); ++i) {
    if (tree.dirs[i].device == status.st_dev && tree.dirs[i].inode == status.st_ino)
      return static_cast<int>(i);
  }
  return -1;
}

// Which of the tree's directories the absolute path `path`, or the nearest
// of its ancestors, is; -1 for none. A part that cannot be looked at (gone,
// or behind a directory that cannot be searched) is passed over for its
// parent.
int ancestry_inside(const HostTree& tree, std::string path) {
  for (;;) {
    struct stat status;
    if (::stat(path.c_str(), &status) == 0) {
      if (const int found = tree_dir_of(tree, status); found >= 0)
        return found;
    }
    if (path.size() <= 1)
      return -1;
    const std::size_t slash = path.rfind('/');
    path.resize(slash == 0 ? 1 : slash);
  }
}

// Where the open descriptor `fd` lies on disk, as the kernel names it; empty
// when it cannot say (no /proc).
std::string where_on_disk(int fd) {
  char link[32];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char target[PATH_MAX];
  const ssize_t length = ::readlink(link, target, sizeof target);
  if (length <= 0 || static_cast<std::size_t>(length) >= sizeof target || target[0] != '/')
    return {};
  return std::string(target, static_cast<std::size_t>(length));
}

int open_beneath(const HostTree& tree, int dir_fd, std::string_view relative, int flags,
                 int& error) {
  const std::string path = relative.empty() ? std::string(".") : std::string(relative);
  open_how how{};
  how.flags = static_cast<std::uint64_t>(flags | O_CLOEXEC);
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  int fd = static_cast<int>(::syscall(SYS_openat2, dir_fd, path.c_str(), &how, sizeof how));
  if (fd >= 0)
    return fd;
  // EXDEV: a link on the way leaves the directory, by ".." or an absolute
  // path; it may still lead to another of the tree's directories, or inside
  // this one by an absolute path. ENOSYS: a kernel without openat2.
  if (errno != EXDEV && errno != ENOSYS) {
    error = errno;
    return -1;
  }
  const int located = ::openat(dir_fd, path.c_str(), O_PATH | O_CLOEXEC);
  if (located < 0) {
    error = errno;
    return -1;
  }
  const std::string target = where_on_disk(located);
  if (target.empty() || ancestry_inside(tree, target) < 0) {
    ::close(located);
    error = leads_outside_host;
    return -1;
  }
  // The place is checked; it is opened through the descriptor that found it,
  // so that a link changed meanwhile cannot send the open elsewhere.
  char link[32];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", located);
  fd = ::open(link, flags | O_CLOEXEC);
  error = errno;
  ::close(located);
  return fd;
}

TreeEntry::Type type_of(const struct stat& status) {
  if (S_ISREG(status.st_mode))
    return TreeEntry::Type::regular;
  if (S_ISDIR(status.st_mode))
    return TreeEntry::Type::directory;
  return TreeEntry::Type::other;
}

TreeEntry::Type entry_type(const HostTree& tree, int dir_fd, const dirent& entry) {
  if (entry.d_type == DT_REG)
    return TreeEntry::Type::regular;
  if (entry.d_type == DT_DIR)
    return TreeEntry::Type::directory;
  if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN)
    return TreeEntry::Type::other;
  struct stat status;
  if (::fstatat(dir_fd, entry.d_name, &status, AT_SYMLINK_NOFOLLOW) != 0)
    return TreeEntry::Type::other;
  if (!S_ISLNK(status.st_mode))
    return type_of(status);
  int error = 0;
  const int fd = open_beneath(tree, dir_fd, entry.d_name, O_PATH, error);
  if (fd < 0)
    return error == leads_outside_host ? TreeEntry::Type::outside : TreeEntry::Type::other;
  const bool known = ::fstat(fd, &status) == 0;
  ::close(fd);
  return known ? type_of(status) : TreeEntry::Type::other;
}

} // namespace

int open_in_tree(const HostTree& tree, int base, std::string_view relative, int flags, int& error) {
  return open_beneath(tree, tree.dirs[static_cast<std::size_t>(base)].fd, relative, flags, error);
}

int read_tree_dir(const HostTree& tree, int base, std::string_view relative,
                  std::vector<TreeEntry>& entries) {
  entries.clear();
  int error = 0;
  const int fd = open_in_tree(tree, base, relative, O_RDONLY | O_DIRECTORY, error);
  if (fd < 0)
    return error;
  DIR* listing = ::fdopendir(fd);
  if (listing == nullptr) {
    error = errno;
    ::close(fd);
    if (error == ENOMEM)
      throw std::bad_alloc();
    return error;
  }
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(listing);
    if (entry == nullptr) {
      error = errno;
      break;
    }
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..")
      continue;
    entries.push_back({std::string(name), entry_type(tree, fd, *entry)});
  }
  ::closedir(listing);
  // Memory that ran out is no property of the directory: the run fails as
  // it does wherever memory runs out.
  if (error == ENOMEM)
    throw std::bad_alloc();
  if (error != 0) {
    entries.clear();
    return error;
  }
  std::sort(entries.begin(), entries.end(),
            [](const TreeEntry& a, const TreeEntry& b) { return a.name < b.name; });
  return 0;
}

const TreeEntry* find_entry(const std::vector<TreeEntry>& entries, std::string_view wanted,
                            bool (*fits)(const TreeEntry&), std::vector<std::string>& others) {
  const TreeEntry* match = nullptr;
  std::size_t matches = 0;
  others.clear();
  for (const TreeEntry& entry : entries) {
    if (entry.name == wanted)
      return &entry;
    if (equal_ignoring_case(entry.name, wanted) && fits(entry)) {
      match = &entry;
      ++matches;
      others.push_back(entry.name);
    }
  }
  if (matches == 1) {
    others.clear();
    return match;
  }
  if (matches == 0)
    others.clear();
  return nullptr; // entries are sorted, and so are `others`
}

int path_inside_tree(const HostTree& tree, const std::string& path) {
  // The nearest part of the path that exists, opened as it stands on disk
  // (every link on the way followed), then its place compared.
  std::string at = path.empty() ? std::string(".") : path;
  for (;;) {
    const int fd = ::open(at.c_str(), O_PATH | O_CLOEXEC);
    if (fd >= 0) {
      const std::string target = where_on_disk(fd);
      ::close(fd);
      return target.empty() ? -1 : ancestry_inside(tree, target);
    }
    if (at == "." || at == "/")
      return -1;
    while (at.size() > 1 && at.back() == '/')
      at.pop_back();
    const std::size_t slash = at.rfind('/');
    if (slash == std::string::npos)
      at.assign(1, '.');
    else
      at.resize(slash == 0 ? 1 : slash);
  }
}

} // namespace zudezuv
