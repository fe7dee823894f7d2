// The one thread that writes the database, and the producers that feed it:
// each data set's rows are made in the thread that walks it, packed into
// batches (db/row_batch.h), and handed to its own channel; the writer takes
// the channels in data-set order, so that the database is the same whatever
// the number of producers. A channel holds a few batches in memory; a
// producer whose data set the writer has not reached yet spills further
// batches to a file of its own (unlinked, beside the database), which the
// writer reads back when it gets there, so that no producer waits on
// another data set and memory stays flat. The database is written into a
// new file with no journal (an unfinished one is removed, never used) and
// a bounded page cache.
#pragma once

#include "common/diagnostics.h"
#include "db/row_batch.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace zudezuv::db {

// What the host is: ROOT and its four directories, for the tables host and
// directories.
struct HostRecord {
  std::string root; // as given
  struct Directory {
    std::string role;  // "bbs", "others", "filer", "talk"
    std::string found; // "exact", "other_case", "given", "ambiguous", "missing"
    std::optional<std::string> path;
  };
  std::vector<Directory> directories;
};

// One file of a data set, as its walk left it, with its digest when it was
// opened.
struct FileRecord {
  std::string role;               // the walk's name for it
  std::string path;               // as the walk made it
  std::optional<FileFacts> facts; // none: the walk did not try it
  bool digested = false;          // the digest below was taken
  std::string digest_error;       // why not, when the file was opened
  std::uint64_t size = 0;
  std::string modified; // ISO 8601, UTC
  std::int64_t mtime_seconds = 0;
  long mtime_nanoseconds = 0;
  std::string sha256;
};

// What the data sets table says of one data set.
struct DataSetRecord {
  std::string kind; // "notes", "library", "talk"
  std::string name;
  std::string command;
  std::string status;
};

class DatabaseWriter;

// The producer's end of one data set's channel: its rows are written into
// `row()` one after the other (each begun and ended), and `row_done` after
// each hands the batch over once it is large enough.
class SetRows {
public:
  std::int64_t data_set_id() const { return data_set_id_; }
  BatchWriter& row() { return writer_; }
  void row_done() {
    if (batch_.size() >= batch_size)
      hand_over();
  }
  // True once the database cannot be written: the walk may stop.
  bool failed() const;
  // The data set's own row and its files' rows, after all of its other
  // rows; then the channel is closed.
  void finish(const DataSetRecord& set, std::span<const FileRecord> files);

  static constexpr std::size_t batch_size = 1 << 20;

private:
  friend class DatabaseWriter;
  SetRows(DatabaseWriter& db, std::size_t index);
  void hand_over();

  DatabaseWriter& db_;
  std::size_t index_;
  std::int64_t data_set_id_;
  std::string batch_;
  BatchWriter writer_{batch_};
};

class DatabaseWriter {
public:
  explicit DatabaseWriter(std::size_t data_sets);
  ~DatabaseWriter(); // ends the writer, if it runs, and closes the database
  DatabaseWriter(const DatabaseWriter&) = delete;
  DatabaseWriter& operator=(const DatabaseWriter&) = delete;

  // Creates the database in the new, empty file `path` (its spill files
  // beside it), writes its tables and the host's rows, and starts the
  // writer. Returns an error text, or empty.
  std::string open(const std::string& path, const HostRecord& host);

  // The producer of data set `index` (from 0), whose rows go in as data set
  // id index + 1. Each is used by one thread at a time.
  SetRows& set(std::size_t index) { return *sets_[index]; }

  // Waits for every data set's rows, makes the indexes and views, and
  // closes the database. Returns an error text, or empty.
  std::string finish();

private:
  friend class SetRows;

  struct Channel {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::string> queue;
    int spill_fd = -1;
    std::uint64_t spill_written = 0, spill_read = 0;
    bool current = false; // the writer is at this data set
    bool closed = false;  // its producer has finished
  };
  static constexpr std::size_t queue_limit = 4;

  void push(std::size_t index, std::string&& batch);
  void close_channel(std::size_t index);
  // The next batch of data set `index`, waiting for it; none once its
  // producer has finished and all was taken.
  std::optional<std::string> take(std::size_t index);
  void write_all();
  void write_batch(std::string_view batch);
  void fail(std::string error);
  int spill_file(); // an unnamed file beside the database, or -1

  std::string path_;
  ::sqlite3* db_ = nullptr;
  std::vector<std::unique_ptr<Channel>> channels_;
  std::vector<std::unique_ptr<SetRows>> sets_;
  std::vector<::sqlite3_stmt*> statements_;
  std::atomic<bool> failed_{false};
  std::mutex error_mutex_;
  std::string error_;
  std::int64_t next_record_id_ = 1, last_record_id_ = 0;
  std::int64_t next_thread_id_ = 1, thread_base_ = 0;
  std::jthread writer_;
};

} // namespace zudezuv::db
