#include "site/site_files.h"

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

Spool::~Spool() {
  if (file != nullptr)
    std::fclose(file);
}

namespace {

// A temporary file with no name, in the directory TMPDIR names (else /tmp),
// gone when it is closed.
std::FILE* temporary_file() {
  const char* dir = std::getenv("TMPDIR");
  const std::string where = dir != nullptr && *dir != '\0' ? dir : "/tmp";
  int fd = open(where.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0) { // a file system without unnamed files: one named, then unlinked
    std::string pattern = where + "/zudezuv-XXXXXX";
    fd = mkostemp(pattern.data(), O_CLOEXEC);
    if (fd >= 0)
      unlink(pattern.c_str());
  }
  if (fd < 0)
    return nullptr;
  std::FILE* file = fdopen(fd, "w+b");
  if (file == nullptr)
    close(fd);
  return file;
}

} // namespace

bool open_spool(Spool& spool, std::size_t record_size) {
  spool.file = temporary_file();
  spool.record_size = record_size;
  spool.records = 0;
  return spool.file != nullptr;
}

bool append(Spool& spool, const void* record) {
  if (std::fwrite(record, spool.record_size, 1, spool.file) != 1)
    return false;
  ++spool.records;
  return true;
}

bool read_record(Spool& spool, std::uint64_t index, void* record) {
  std::fflush(spool.file);
  const off_t at = static_cast<off_t>(index * spool.record_size);
  return pread(fileno(spool.file), record, spool.record_size, at) ==
         static_cast<ssize_t>(spool.record_size);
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
  if (std::fflush(from.file) != 0 || std::fseek(from.file, 0, SEEK_SET) != 0)
    return false;
  auto record = std::make_unique_for_overwrite<unsigned char[]>(from.record_size);
  const int to_fd = fileno(to.file);
  for (std::uint64_t i = 0; i < from.records; ++i) {
    if (std::fread(record.get(), from.record_size, 1, from.file) != 1)
      return false;
    const off_t place = static_cast<off_t>(next[bucket_of(record.get())]++ * from.record_size);
    if (pwrite(to_fd, record.get(), from.record_size, place) !=
        static_cast<ssize_t>(from.record_size))
      return false;
  }
  to.records = from.records;
  return std::fseek(to.file, 0, SEEK_SET) == 0;
}

} // namespace zudezuv::site
