// Failures of directories, closes, syncs and signals made to happen, for
// the end-to-end tests of zudezuv-host: loaded into a program with
// LD_PRELOAD, it takes the place of a few functions of the C library and
// makes them fail as the environment asks:
//   ZUDEZUV_FAULT_DIR=PATH
//       opening the directory at PATH (the same directory, by device and
//       inode) for reading its entries fails with EACCES, as for a
//       directory the user may not read
//   ZUDEZUV_FAULT_CLOSE=NAME
//       closing a file whose name is NAME fails with EIO (the descriptor is
//       closed all the same, as close(2) does)
//   ZUDEZUV_FAULT_SYNC=1
//       syncfs and fsync fail with EIO
//   ZUDEZUV_FAULT_SIGNAL_AT=NAME
//       SIGTERM is raised, once, just before a file or directory named NAME
//       is made, or something is renamed to NAME
// It allocates nothing, so that it also runs under the sanitizers.
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

template <typename F>
F real(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

const char* environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : nullptr;
}

const char* last_part(const char* path) {
  const char* slash = std::strrchr(path, '/');
  return slash != nullptr ? slash + 1 : path;
}

// Whether directory descriptor `fd` is the one ZUDEZUV_FAULT_DIR names.
bool is_failing_dir(int fd) {
  const char* path = environment("ZUDEZUV_FAULT_DIR");
  struct stat want, have;
  return path != nullptr && ::stat(path, &want) == 0 && ::fstat(fd, &have) == 0 &&
         want.st_dev == have.st_dev && want.st_ino == have.st_ino;
}

// Raises SIGTERM the first time `path` names ZUDEZUV_FAULT_SIGNAL_AT.
void signal_at(const char* path) {
  static bool raised = false;
  const char* name = environment("ZUDEZUV_FAULT_SIGNAL_AT");
  if (!raised && name != nullptr && std::strcmp(last_part(path), name) == 0) {
    raised = true;
    ::raise(SIGTERM);
  }
}

// The name of the file open at `fd`, into `name`.
bool file_name(int fd, char* name, std::size_t size) {
  char link[32];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t length = ::readlink(link, name, size - 1);
  if (length <= 0)
    return false;
  name[length] = '\0';
  return true;
}

} // namespace

extern "C" {

DIR* fdopendir(int fd) {
  if (is_failing_dir(fd)) {
    errno = EACCES;
    return nullptr;
  }
  return real<DIR* (*)(int)>("fdopendir")(fd);
}

DIR* opendir(const char* path) {
  const int fd = ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const bool failing = fd >= 0 && is_failing_dir(fd);
  if (fd >= 0)
    ::close(fd);
  if (failing) {
    errno = EACCES;
    return nullptr;
  }
  return real<DIR* (*)(const char*)>("opendir")(path);
}

int close(int fd) {
  const char* name = environment("ZUDEZUV_FAULT_CLOSE");
  char open_name[4096];
  const bool failing = name != nullptr && file_name(fd, open_name, sizeof open_name) &&
                       std::strcmp(last_part(open_name), name) == 0;
  const int closed = real<int (*)(int)>("close")(fd);
  if (failing && closed == 0) {
    errno = EIO;
    return -1;
  }
  return closed;
}

int syncfs(int fd) {
  if (environment("ZUDEZUV_FAULT_SYNC") != nullptr) {
    errno = EIO;
    return -1;
  }
  return real<int (*)(int)>("syncfs")(fd);
}

int fsync(int fd) {
  if (environment("ZUDEZUV_FAULT_SYNC") != nullptr) {
    errno = EIO;
    return -1;
  }
  return real<int (*)(int)>("fsync")(fd);
}

// openat and openat64, whose mode is there only for a file made.
#define ZUDEZUV_OPENAT(name)                                                                       \
  int name(int dir_fd, const char* path, int flags, ...) {                                         \
    mode_t mode = 0;                                                                               \
    if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {                              \
      va_list arguments;                                                                           \
      va_start(arguments, flags);                                                                  \
      mode = static_cast<mode_t>(va_arg(arguments, int));                                          \
      va_end(arguments);                                                                           \
    }                                                                                              \
    if ((flags & O_CREAT) != 0)                                                                    \
      signal_at(path);                                                                             \
    return real<int (*)(int, const char*, int, ...)>(#name)(dir_fd, path, flags, mode);            \
  }
ZUDEZUV_OPENAT(openat)
ZUDEZUV_OPENAT(openat64)
#undef ZUDEZUV_OPENAT

int mkdirat(int dir_fd, const char* path, mode_t mode) {
  signal_at(path);
  return real<int (*)(int, const char*, mode_t)>("mkdirat")(dir_fd, path, mode);
}

int rename(const char* from, const char* to) {
  signal_at(to);
  return real<int (*)(const char*, const char*)>("rename")(from, to);
}

} // extern "C"
