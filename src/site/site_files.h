// The files of a site: pages created below the site's directory (a
// directory descriptor, so that no path from the host's files is ever
// resolved from anywhere else), files copied into it, and spools, unnamed
// temporary files that hold what an index gathers while a walk goes on, so
// that memory does not grow with a board.
#pragma once

#include "common/input.h"
#include "output/output.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace zudezuv::site {

// The first failure met while writing one part of the site.
struct SiteErrors {
  int error = 0;    // errno, 0 while all is well
  std::string path; // the file, relative to the site's directory
};

void note_error(SiteErrors& errors, int error, std::string_view path);

// Makes each directory of `relative` (names joined by '/') below `dir_fd`
// that does not exist yet. Never follows a symbolic link.
bool make_dirs(int dir_fd, std::string_view relative, SiteErrors& errors);

// A page's place: its folder, and the way up from it to the site's root.
struct PageFrame {
  std::string root;   // "" or "../" repeated
  std::string folder; // from the site's root, "" or ending with '/'
};

// The frame of the page at `path` (from the site's root).
PageFrame frame_of(std::string_view path);

// A page or other file being written, and its place.
struct SiteFile {
  Output out;
  int fd = -1;
  std::string path;
  PageFrame frame;
};

// Creates `relative` below `dir_fd` (its directories made first), which must
// not exist yet, and attaches its output with LF line ends.
bool open_site_file(SiteFile& file, int dir_fd, std::string path, SiteErrors& errors);

// Flushes and closes; a failed write is noted.
void close_site_file(SiteFile& file, SiteErrors& errors);

// Copies the data file `source`, opened as data files are, to `relative`
// below `dir_fd`; returns the bytes copied, or -1 when it could not be
// opened, read to its end or written (a copy not made whole is removed:
// why it was not read is in source.facts).
std::int64_t copy_into_site(int dir_fd, const InputFile& source, std::string relative,
                            SiteErrors& errors);

// Records of one fixed size, appended during a walk and read back after
// it.
struct Spool {
  int fd = -1; // a temporary file with no name, in TMPDIR
  std::size_t record_size = 0;
  std::uint64_t records = 0;            // appended, those in `pending` too
  std::uint64_t next = 0;               // the record read_next reads
  std::vector<unsigned char> pending{}; // appended, not yet written

  Spool() = default;
  Spool(const Spool&) = delete;
  Spool& operator=(const Spool&) = delete;
  ~Spool();
};

bool open_spool(Spool& spool, std::size_t record_size);
bool append(Spool& spool, const void* record);
// Reads record `index` into `record`.
bool read_record(Spool& spool, std::uint64_t index, void* record);

// Reads the records in order, from the first after rewind_spool.
bool rewind_spool(Spool& spool);
bool read_next(Spool& spool, void* record);

// A temporary file with no name, in the directory TMPDIR names (else /tmp),
// gone when it is closed; -1 with errno set when none could be made.
int temporary_file();

// Records of one size, added in any order and read back sorted, with at
// most a fixed number of them in memory: each full load is sorted and
// written to a run of its own (an unnamed temporary file), and the runs are
// merged as they are read, a few dozen at a time, so that memory does not
// grow with the records however many there are. Each record begins with
// its sort key: two unsigned 64-bit numbers (SortKey), compared in turn;
// records of equal keys come out in the order they were added.
struct SortKey {
  std::uint64_t first = 0, second = 0;

  friend bool operator<(const SortKey& a, const SortKey& b) {
    return a.first != b.first ? a.first < b.first : a.second < b.second;
  }
};

class SortedSpool {
public:
  // `memory`: the bytes of records held at once.
  explicit SortedSpool(std::size_t record_size, std::size_t memory = 4 << 20);
  ~SortedSpool();
  SortedSpool(const SortedSpool&) = delete;
  SortedSpool& operator=(const SortedSpool&) = delete;

  bool add(const void* record);
  // After the last add: false when a temporary file failed.
  bool finish();
  // The next record in order into `record`; false after the last (or when
  // a temporary file failed: see failed).
  bool next(void* record);
  bool failed() const { return failed_; }

private:
  struct Run {
    std::FILE* file = nullptr;
    int level = 0;                   // merged from merge_width runs of the level below
    std::vector<unsigned char> head; // its next record
    SortKey key;                     // and that record's key
    bool more = false;
  };

  bool spill();
  bool merge_into(std::vector<Run>& runs, std::size_t from, std::size_t to, std::FILE* out);
  // Each run from `from` on read again from its start.
  bool rewind_runs(std::size_t from);
  bool advance(Run& run);
  // A heap of the runs from..to that have a record left, the least on top;
  // take_least moves its record out and the run on.
  void start_merge(std::vector<Run>& runs, std::size_t from, std::size_t to,
                   std::vector<std::uint32_t>& heap);
  bool take_least(std::vector<Run>& runs, std::vector<std::uint32_t>& heap, void* record);
  // The least key on top; of equal keys the earlier run's, so that records
  // of equal keys come out in the order they were added.
  static auto heap_order(const std::vector<Run>& runs) {
    return [&runs](std::uint32_t a, std::uint32_t b) {
      return runs[b].key < runs[a].key || (!(runs[a].key < runs[b].key) && b < a);
    };
  }

  struct Held {
    SortKey key;
    std::uint32_t index; // in buffer_
  };

  void sort_held();

  std::size_t record_size_;
  std::size_t in_memory_;
  std::vector<unsigned char> buffer_;
  std::vector<Held> order_; // the records in buffer_, once sorted
  std::size_t held_ = 0;    // records in buffer_
  std::size_t served_ = 0;  // of those, read back (when there is no run)
  std::vector<Run> runs_;
  std::vector<std::uint32_t> heap_; // of the last merge, as next reads it
  bool failed_ = false;
};

} // namespace zudezuv::site
