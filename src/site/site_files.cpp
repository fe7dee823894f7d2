#include "site/site_files.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace zudezuv::site {

void note_error(SiteErrors& errors, int error, std::string_view path) {
  if (errors.error == 0) {
    errors.error = error != 0 ? error : EIO;
    errors.path = path;
  }
}

bool make_dirs(int dir_fd, std::string_view relative, SiteErrors& errors) {
  std::size_t slash = relative.find('/');
  while (true) {
    const std::string prefix(relative.substr(0, slash));
    if (mkdirat(dir_fd, prefix.c_str(), 0777) != 0 && errno != EEXIST) {
      note_error(errors, errno, prefix);
      return false;
    }
    // Only a directory of the site's own making may hold what follows.
    struct stat st;
    if (fstatat(dir_fd, prefix.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode)) {
      note_error(errors, ENOTDIR, prefix);
      return false;
    }
    if (slash == std::string_view::npos)
      return true;
    slash = relative.find('/', slash + 1);
  }
}

namespace {

bool make_parent_dirs(int dir_fd, std::string_view path, SiteErrors& errors) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos || make_dirs(dir_fd, path.substr(0, slash), errors);
}

int create_file(int dir_fd, const std::string& path, SiteErrors& errors) {
  if (!make_parent_dirs(dir_fd, path, errors))
    return -1;
  const int fd =
      openat(dir_fd, path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0)
    note_error(errors, errno, path);
  return fd;
}

} // namespace

bool open_site_file(SiteFile& file, int dir_fd, std::string path, SiteErrors& errors) {
  file.path = std::move(path);
  file.fd = create_file(dir_fd, file.path, errors);
  if (file.fd < 0)
    return false;
  attach_fd(file.out, file.fd, LineEnds::lf);
  return true;
}

void close_site_file(SiteFile& file, SiteErrors& errors) {
  if (file.fd < 0)
    return;
  if (!finish(file.out))
    note_error(errors, file.out.error, file.path);
  if (close(file.fd) != 0)
    note_error(errors, errno, file.path);
  file.fd = -1;
}

std::int64_t copy_into_site(int dir_fd, const InputFile& source, std::string relative,
                            SiteErrors& errors) {
  if (source.fd < 0)
    return -1;
  const int out = create_file(dir_fd, relative, errors);
  if (out < 0)
    return -1;
  constexpr std::size_t chunk = 64 * 1024;
  auto buffer = std::make_unique_for_overwrite<unsigned char[]>(chunk);
  std::uint64_t copied = 0;
  bool ok = true;
  for (;;) {
    const std::size_t got = read_at(source, copied, buffer.get(), chunk);
    if (got == 0)
      break;
    for (std::size_t done = 0; done < got;) {
      const ssize_t put = write(out, buffer.get() + done, got - done);
      if (put < 0 && errno == EINTR)
        continue;
      if (put <= 0) {
        note_error(errors, put < 0 ? errno : EIO, relative);
        ok = false;
        break;
      }
      done += static_cast<std::size_t>(put);
    }
    if (!ok)
      break;
    copied += got;
  }
  finish_reading(source);
  if (close(out) != 0 && ok) {
    note_error(errors, errno, relative);
    ok = false;
  }
  // A file that could not be read to its end is no copy of it.
  if (ok && !source.facts.read_error.empty()) {
    unlinkat(dir_fd, relative.c_str(), 0);
    return -1;
  }
  return ok ? static_cast<std::int64_t>(copied) : -1;
}

namespace {

// A temporary file with no name, in the directory TMPDIR names (else /tmp),
// gone when it is closed; -1 with errno set when none could be made.
int temporary_file() {
  const char* dir = std::getenv("TMPDIR");
  const std::string where = dir != nullptr && *dir != '\0' ? dir : "/tmp";
  int fd = open(where.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
    // A file system without unnamed files: one named, then unlinked.
    std::string pattern = where + "/zudezuv-XXXXXX";
    fd = mkostemp(pattern.data(), O_CLOEXEC);
    if (fd >= 0)
      unlink(pattern.c_str());
  }
  return fd;
}

// The spools' reads and writes, each whole: a transfer cut short or
// interrupted by a signal goes on. False, with errno set, on a failure (a
// write that makes no progress is one of a full disk).
bool write_whole_at(int fd, const unsigned char* bytes, std::size_t n, std::uint64_t offset) {
  while (n > 0) {
    const ssize_t put = pwrite(fd, bytes, n, static_cast<off_t>(offset));
    if (put < 0 && errno == EINTR)
      continue;
    if (put <= 0) {
      if (put == 0)
        errno = ENOSPC;
      return false;
    }
    bytes += put;
    n -= static_cast<std::size_t>(put);
    offset += static_cast<std::uint64_t>(put);
  }
  return true;
}

bool read_whole_at(int fd, unsigned char* bytes, std::size_t n, std::uint64_t offset) {
  while (n > 0) {
    const ssize_t got = pread(fd, bytes, n, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR)
      continue;
    if (got <= 0) {
      if (got == 0)
        errno = EIO; // the file is shorter than what was written to it
      return false;
    }
    bytes += got;
    n -= static_cast<std::size_t>(got);
    offset += static_cast<std::uint64_t>(got);
  }
  return true;
}

// The records appended since the last write, written.
bool write_pending(Spool& spool) {
  if (spool.pending.empty())
    return true;
  const std::uint64_t written = spool.records - spool.pending.size() / spool.record_size;
  if (!write_whole_at(spool.fd, spool.pending.data(), spool.pending.size(),
                      written * spool.record_size))
    return false;
  spool.pending.clear();
  return true;
}

constexpr std::size_t spool_buffer = 64 * 1024;

} // namespace

Spool::~Spool() {
  if (fd >= 0)
    close(fd);
}

bool open_spool(Spool& spool, std::size_t record_size) {
  spool.fd = temporary_file();
  spool.record_size = record_size;
  spool.records = 0;
  spool.pending.clear();
  spool.pending.reserve(spool_buffer / record_size * record_size);
  return spool.fd >= 0;
}

bool append(Spool& spool, const void* record) {
  if (spool.pending.size() + spool.record_size > spool.pending.capacity() && !write_pending(spool))
    return false;
  const auto* bytes = static_cast<const unsigned char*>(record);
  spool.pending.insert(spool.pending.end(), bytes, bytes + spool.record_size);
  ++spool.records;
  return true;
}

bool read_record(Spool& spool, std::uint64_t index, void* record) {
  return write_pending(spool) && read_whole_at(spool.fd, static_cast<unsigned char*>(record),
                                               spool.record_size, index * spool.record_size);
}

bool sort_into_buckets(Spool& from, Spool& to, const std::vector<std::uint64_t>& counts,
                       const std::vector<std::uint32_t>& bucket_order,
                       std::uint32_t (*bucket_of)(const void* record)) {
  std::vector<std::uint64_t> next(counts.size(), 0);
  std::uint64_t at = 0;
  for (const std::uint32_t bucket : bucket_order) {
    next[bucket] = at;
    at += counts[bucket];
  }
  if (!write_pending(from))
    return false;
  // Read a buffer's worth of records at a time, each written to its place.
  const std::size_t size = from.record_size;
  const std::size_t batch = std::max<std::size_t>(1, spool_buffer / size);
  auto records = std::make_unique_for_overwrite<unsigned char[]>(batch * size);
  for (std::uint64_t first = 0; first < from.records; first += batch) {
    const std::size_t n =
        static_cast<std::size_t>(std::min<std::uint64_t>(batch, from.records - first));
    if (!read_whole_at(from.fd, records.get(), n * size, first * size))
      return false;
    for (std::size_t i = 0; i < n; ++i) {
      const unsigned char* record = records.get() + i * size;
      if (!write_whole_at(to.fd, record, size, next[bucket_of(record)]++ * size))
        return false;
    }
  }
  to.records = from.records;
  return true;
}

} // namespace zudezuv::site
