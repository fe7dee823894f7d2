#include "site/site_files.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace zudezuv::site {

// Keeps the first failure and drops later ones, which often only follow from it. A zero `error`
// becomes EIO, because 0 means that all is well.
void note_error(SiteErrors& errors, int error, std::string_view path) {
  if (errors.error == 0) {
    errors.error = error != 0 ? error : EIO;
    errors.path = path;
  }
}

bool make_dirs(int dir_fd, std::string_view relative, SiteErrors& errors) {
  std::size_t slash = relative.find('/');
  // Makes one level at a time from the top: "notes/NAME" gives "notes", then "notes/NAME". On the
  // last round slash is npos, so the prefix is the whole path.
  while (true) {
    const std::string prefix(relative.substr(0, slash));
    if (mkdirat(dir_fd, prefix.c_str(), 0777) != 0 && errno != EEXIST) {
      note_error(errors, errno, prefix);
      return false;
    }
    // Only a directory of the site's own making may hold what follows.
    struct stat st;
    // EEXIST above also covers a plain file or a symbolic link of that name, so the entry itself
    // is looked at without following it.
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

// The folder this thread made or found last, below which directory: the
// pages of a folder are mostly written one after the other, and each
// would otherwise make and look at every folder above it again.
// (Of fixed size, so that the thread has no destructor to run for it.)
struct LastFolder {
  int dir_fd = -1;
  std::size_t length = 0;
  char folder[512];

  bool is(int fd, std::string_view path) const {
    return dir_fd == fd && std::string_view(folder, length) == path;
  }
  void set(int fd, std::string_view path) {
    dir_fd = path.size() <= sizeof folder ? fd : -1;
    length = std::min(path.size(), sizeof folder);
    std::memcpy(folder, path.data(), length);
  }
};
thread_local LastFolder last_folder;

bool make_parent_dirs(int dir_fd, std::string_view path, SiteErrors& errors) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos)
    return true;
  const std::string_view folder = path.substr(0, slash);
  if (last_folder.is(dir_fd, folder))
    return true;
  if (!make_dirs(dir_fd, folder, errors))
    return false;
  last_folder.set(dir_fd, folder);
  return true;
}

int create_file(int dir_fd, const std::string& path, SiteErrors& errors) {
  if (!make_parent_dirs(dir_fd, path, errors))
    return -1;
  constexpr int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
  int fd = openat(dir_fd, path.c_str(), flags, 0666);
  if (fd < 0 && errno == ENOENT) {
    // The folder remembered was another directory's of the same number
    // (one closed since): made now.
    last_folder.dir_fd = -1;
    if (!make_parent_dirs(dir_fd, path, errors))
      return -1;
    fd = openat(dir_fd, path.c_str(), flags, 0666);
  }
  if (fd < 0)
    note_error(errors, errno, path);
  return fd;
}

} // namespace

PageFrame frame_of(std::string_view path) {
  PageFrame frame;
  const std::string_view file = path.substr(0, path.find('#'));
  for (const char c : file)
    if (c == '/')
      frame.root += "../";
  frame.folder = file.substr(0, file.rfind('/') + 1);
  return frame;
}

bool open_site_file(SiteFile& file, int dir_fd, std::string path, SiteErrors& errors) {
  file.path = std::move(path);
  file.frame = frame_of(file.path);
  file.fd = create_file(dir_fd, file.path, errors);
  if (file.fd < 0)
    return false;
  attach_fd(file.out, file.fd, LineEnds::lf);
  return true;
}

// Does nothing for a file that was not opened or is already closed, as fd is then -1. finish must
// come before close, since buffered text still needs the descriptor.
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

namespace {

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

bool rewind_spool(Spool& spool) {
  spool.next = 0;
  return write_pending(spool);
}

bool read_next(Spool& spool, void* record) {
  return spool.next < spool.records && read_record(spool, spool.next++, record);
}

namespace {

// Runs merged at once: each holds a stdio buffer and one record.
constexpr std::size_t merge_width = 48;

// A run's file: a temporary file, read and written through stdio.
std::FILE* temporary_stream() {
  const int fd = temporary_file();
  if (fd < 0)
    return nullptr;
  std::FILE* file = fdopen(fd, "w+b");
  if (file == nullptr)
    close(fd);
  return file;
}

} // namespace

SortedSpool::SortedSpool(std::size_t record_size, std::size_t memory)
    : record_size_(record_size), in_memory_(std::max<std::size_t>(memory / record_size, 2)),
      buffer_(record_size * in_memory_) {
  order_.reserve(in_memory_);
}

SortedSpool::~SortedSpool() {
  for (Run& run : runs_)
    if (run.file != nullptr)
      std::fclose(run.file);
}

bool SortedSpool::add(const void* record) {
  if (failed_)
    return false;
  if (held_ == in_memory_ && !spill())
    return false;
  std::memcpy(buffer_.data() + held_ * record_size_, record, record_size_);
  ++held_;
  return true;
}

namespace {

SortKey key_of(const unsigned char* record) {
  SortKey key;
  std::memcpy(&key, record, sizeof key);
  return key;
}

} // namespace

void SortedSpool::sort_held() {
  order_.resize(held_);
  for (std::size_t i = 0; i < held_; ++i)
    order_[i] = {key_of(buffer_.data() + i * record_size_), static_cast<std::uint32_t>(i)};
  std::sort(order_.begin(), order_.end(), [](const Held& a, const Held& b) {
    return a.key < b.key || (!(b.key < a.key) && a.index < b.index);
  });
}

bool SortedSpool::spill() {
  sort_held();
  Run run;
  run.file = temporary_stream();
  if (run.file == nullptr) {
    failed_ = true;
    return false;
  }
  for (const Held& held : order_) {
    if (std::fwrite(buffer_.data() + held.index * record_size_, record_size_, 1, run.file) != 1) {
      std::fclose(run.file);
      failed_ = true;
      return false;
    }
  }
  runs_.push_back(std::move(run));
  held_ = 0;
  // As soon as merge_width runs of one size are there, they are merged into
  // one of the next size, so that only a few dozen files are open however
  // many records come.
  while (runs_.size() >= merge_width &&
         runs_[runs_.size() - merge_width].level == runs_.back().level) {
    const std::size_t from = runs_.size() - merge_width;
    Run merged;
    merged.level = runs_.back().level + 1;
    merged.file = temporary_stream();
    if (merged.file == nullptr || !rewind_runs(from) ||
        !merge_into(runs_, from, runs_.size(), merged.file)) {
      if (merged.file != nullptr)
        std::fclose(merged.file);
      failed_ = true;
      return false;
    }
    for (std::size_t i = from; i < runs_.size(); ++i)
      std::fclose(runs_[i].file);
    runs_.resize(from);
    runs_.push_back(std::move(merged));
  }
  return true;
}

bool SortedSpool::rewind_runs(std::size_t from) {
  for (std::size_t i = from; i < runs_.size(); ++i) {
    Run& run = runs_[i];
    run.head.resize(record_size_);
    if (std::fflush(run.file) != 0 || std::fseek(run.file, 0, SEEK_SET) != 0) {
      failed_ = true;
      return false;
    }
    advance(run);
  }
  return !failed_;
}

bool SortedSpool::advance(Run& run) {
  run.more = std::fread(run.head.data(), record_size_, 1, run.file) == 1;
  if (run.more)
    run.key = key_of(run.head.data());
  if (!run.more && std::ferror(run.file))
    failed_ = true;
  return run.more;
}

void SortedSpool::start_merge(std::vector<Run>& runs, std::size_t from, std::size_t to,
                              std::vector<std::uint32_t>& heap) {
  heap.clear();
  for (std::size_t i = from; i < to; ++i)
    if (runs[i].more)
      heap.push_back(static_cast<std::uint32_t>(i));
  std::make_heap(heap.begin(), heap.end(), heap_order(runs));
}

bool SortedSpool::take_least(std::vector<Run>& runs, std::vector<std::uint32_t>& heap,
                             void* record) {
  if (heap.empty())
    return false;
  const auto order = heap_order(runs);
  std::pop_heap(heap.begin(), heap.end(), order);
  Run& run = runs[heap.back()];
  std::memcpy(record, run.head.data(), record_size_);
  if (advance(run))
    std::push_heap(heap.begin(), heap.end(), order);
  else
    heap.pop_back();
  return true;
}

bool SortedSpool::merge_into(std::vector<Run>& runs, std::size_t from, std::size_t to,
                             std::FILE* out) {
  std::vector<unsigned char> record(record_size_);
  std::vector<std::uint32_t> heap;
  start_merge(runs, from, to, heap);
  while (take_least(runs, heap, record.data()))
    if (std::fwrite(record.data(), record_size_, 1, out) != 1)
      return false;
  return !failed_;
}

bool SortedSpool::finish() {
  if (failed_)
    return false;
  if (runs_.empty()) {
    sort_held();
    return true;
  }
  if (held_ > 0 && !spill())
    return false;
  buffer_ = std::vector<unsigned char>(); // the runs hold it all now
  // Every merge but the last writes a run that takes the place of those it
  // merged, until few enough remain to be merged as they are read.
  while (!failed_) {
    if (!rewind_runs(0) || runs_.size() <= merge_width)
      break;
    std::vector<Run> merged;
    for (std::size_t from = 0; from < runs_.size() && !failed_; from += merge_width) {
      Run run;
      run.file = temporary_stream();
      if (run.file == nullptr ||
          !merge_into(runs_, from, std::min(from + merge_width, runs_.size()), run.file))
        failed_ = true;
      merged.push_back(std::move(run));
    }
    for (Run& run : runs_)
      if (run.file != nullptr)
        std::fclose(run.file);
    runs_ = std::move(merged);
  }
  start_merge(runs_, 0, runs_.size(), heap_);
  return !failed_;
}

bool SortedSpool::next(void* record) {
  if (failed_)
    return false;
  if (runs_.empty()) {
    if (served_ == order_.size())
      return false;
    std::memcpy(record, buffer_.data() + order_[served_++].index * record_size_, record_size_);
    return true;
  }
  return take_least(runs_, heap_, record);
}

} // namespace zudezuv::site
