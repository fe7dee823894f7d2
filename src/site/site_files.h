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

// A page or other file being written.
struct SiteFile {
  Output out;
  int fd = -1;
  std::string path;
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
// it, optionally sorted into buckets (each record names its bucket) by a
// counting pass that moves each record once; the order within a bucket is
// the order of appending.
struct Spool {
  int fd = -1; // a temporary file with no name, in TMPDIR
  std::size_t record_size = 0;
  std::uint64_t records = 0;            // appended, those in `pending` too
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

// Moves the records of `from` into `to` grouped by bucket, in the order of
// `bucket_order` (bucket_order[k] is the k-th bucket to come); `bucket_of`
// gives a record's bucket. `counts[b]` is how many records bucket b holds.
bool sort_into_buckets(Spool& from, Spool& to, const std::vector<std::uint64_t>& counts,
                       const std::vector<std::uint32_t>& bucket_order,
                       std::uint32_t (*bucket_of)(const void* record));

} // namespace zudezuv::site
