// Read errors made to happen, for the end-to-end tests: loaded into a
// program with LD_PRELOAD, it takes the place of the C library's pread and
// makes it fail as the environment asks:
//   ZUDEZUV_FAULT_READ_FILE=PATH, ZUDEZUV_FAULT_READ_AT=OFFSET
//       each read of the file at PATH (the same file, by device and inode)
//       that begins at OFFSET or later fails with EIO; one that begins
//       before it ends there, as on a disk with a bad block at OFFSET
//   ZUDEZUV_FAULT_EINTR=1
//       every other read fails with EINTR before it is done
//   ZUDEZUV_FAULT_CHANGE_FILE=PATH, ZUDEZUV_FAULT_CHANGE_TO=SIZE
//       just before the first read of the file at PATH, it is made SIZE
//       bytes long (cut short, or grown with zeros), as a file the host is
//       still writing changes under a reader
// It allocates nothing, so that it also runs under the sanitizers.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <dlfcn.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

using Pread = ssize_t (*)(int, void*, std::size_t, off_t);

Pread real_pread;
bool fail_reads = false;
bool interrupt_reads = false;
dev_t read_device;
ino_t read_inode;
std::uint64_t read_fails_at;

dev_t change_device;
ino_t change_inode;
const char* change_path = nullptr;
off_t change_to = 0;
bool changed = false;

__attribute__((constructor)) void read_faults() {
  real_pread = reinterpret_cast<Pread>(dlsym(RTLD_NEXT, "pread"));
  interrupt_reads = std::getenv("ZUDEZUV_FAULT_EINTR") != nullptr;
  const char* path = std::getenv("ZUDEZUV_FAULT_READ_FILE");
  const char* at = std::getenv("ZUDEZUV_FAULT_READ_AT");
  struct stat status;
  if (path != nullptr && at != nullptr && ::stat(path, &status) == 0) {
    read_device = status.st_dev;
    read_inode = status.st_ino;
    read_fails_at = std::strtoull(at, nullptr, 10);
    fail_reads = true;
  }
  change_path = std::getenv("ZUDEZUV_FAULT_CHANGE_FILE");
  const char* to = std::getenv("ZUDEZUV_FAULT_CHANGE_TO");
  if (change_path != nullptr && to != nullptr && ::stat(change_path, &status) == 0) {
    change_device = status.st_dev;
    change_inode = status.st_ino;
    change_to = static_cast<off_t>(std::strtoll(to, nullptr, 10));
  } else {
    change_path = nullptr;
  }
}

// Changes the file ZUDEZUV_FAULT_CHANGE_FILE names, once, when `fd` is it.
void change_if_asked(int fd) {
  struct stat status;
  if (change_path == nullptr || changed || ::fstat(fd, &status) != 0 ||
      status.st_dev != change_device || status.st_ino != change_inode)
    return;
  changed = true;
  ::truncate(change_path, change_to);
}

bool is_failing_file(int fd) {
  struct stat status;
  return fail_reads && ::fstat(fd, &status) == 0 && status.st_dev == read_device &&
         status.st_ino == read_inode;
}

} // namespace

extern "C" {

ssize_t pread(int fd, void* dest, std::size_t n, off_t offset) {
  change_if_asked(fd);
  static bool interrupted = false;
  if (interrupt_reads && (interrupted = !interrupted)) {
    errno = EINTR;
    return -1;
  }
  if (is_failing_file(fd)) {
    const auto from = static_cast<std::uint64_t>(offset);
    if (from >= read_fails_at) {
      errno = EIO;
      return -1;
    }
    if (n > read_fails_at - from)
      n = static_cast<std::size_t>(read_fails_at - from);
  }
  return real_pread(fd, dest, n, offset);
}

ssize_t pread64(int fd, void* dest, std::size_t n, off_t offset) {
  return pread(fd, dest, n, offset);
}

// The fortified forms, which a program built with _FORTIFY_SOURCE calls.
ssize_t __pread_chk(int fd, void* dest, std::size_t n, off_t offset, std::size_t) {
  return pread(fd, dest, n, offset);
}

ssize_t __pread64_chk(int fd, void* dest, std::size_t n, off_t offset, std::size_t) {
  return pread(fd, dest, n, offset);
}

} // extern "C"
