/*
 * Builds one SQLite database out of data sets whose rows may be produced in several threads. A
 * SetRows gathers rows into batches and pushes them to its own channel; one writer thread takes
 * the channels in index order and binds the rows to prepared statements, so ids do not depend on
 * which producer is quicker. A channel still waiting for its turn keeps a few batches in memory
 * and spills the rest to a file, while the current one makes its producer wait. The calls go open,
 * SetRows::finish for the sets, then DatabaseWriter::finish; the first failure stops both sides.
 */
#include "db/db_writer.h"

#include "db/db_text.h"

#include "json/json_values.h"
#include "json/utf8_check.h"
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sqlite3.h>
#include <unistd.h>

namespace zudezuv::db {
namespace {

// The page cache: what the database's memory is bounded by, whatever the
// size of the host (negative: in KiB).
constexpr std::string_view pragmas = "PRAGMA page_size = 4096;"
                                     "PRAGMA journal_mode = OFF;"
                                     "PRAGMA synchronous = OFF;"
                                     "PRAGMA locking_mode = EXCLUSIVE;"
                                     "PRAGMA cache_size = -32768;"
                                     "PRAGMA temp_store = FILE;";

// pwrite may take only part of the bytes, so this goes on from where it stopped, and an
// interrupted call is repeated. False may come without a fresh errno, when nothing was written.
bool write_all_at(int fd, const char* p, std::size_t n, std::uint64_t at) {
  while (n > 0) {
    const ssize_t written = ::pwrite(fd, p, n, static_cast<off_t>(at));
    if (written < 0 && errno == EINTR)
      continue;
    if (written <= 0)
      return false;
    p += written;
    n -= static_cast<std::size_t>(written);
    at += static_cast<std::uint64_t>(written);
  }
  return true;
}

// The counterpart for reading: a file that ends before `n` bytes gives false.
bool read_all_at(int fd, char* p, std::size_t n, std::uint64_t at) {
  while (n > 0) {
    const ssize_t got = ::pread(fd, p, n, static_cast<off_t>(at));
    if (got < 0 && errno == EINTR)
      continue;
    if (got <= 0)
      return false;
    p += got;
    n -= static_cast<std::size_t>(got);
    at += static_cast<std::uint64_t>(got);
  }
  return true;
}

} // namespace

// Ids start at 1: the data set at index 0 has id 1.
SetRows::SetRows(DatabaseWriter& db, std::size_t index)
    : db_(db), index_(index), data_set_id_(static_cast<std::int64_t>(index) + 1) {}

bool SetRows::failed() const {
  // Relaxed is enough, as this is only a hint to stop early; push tests the mark again.
  return db_.failed_.load(std::memory_order_relaxed);
}

void SetRows::hand_over() {
  if (batch_.empty())
    return;
  std::string full;
  // After the swap this room belongs to the next batch. The extra quarter lets a batch run
  // somewhat past batch_size without growing the string.
  full.reserve(batch_size + batch_size / 4);
  full.swap(batch_);
  db_.push(index_, std::move(full));
}

// Adds the data set's own row and those of its files behind its records, then closes the channel.
// No row may be added afterwards.
void SetRows::finish(const DataSetRecord& set, std::span<const FileRecord> files) {
  BatchWriter& w = writer_;
  w.begin(Statement::data_set);
  w.integer(data_set_id_);
  w.text(set.kind);
  local_text(w, set.name);
  w.text(set.command);
  w.text(set.status);
  w.end();
  // The branches below must write the same number of values for a file, whatever is known of it;
  // write_batch throws on a row that does not match its statement.
  for (const FileRecord& file : files) {
    w.begin(Statement::file);
    w.integer(data_set_id_);
    w.text(file.role);
    local_text(w, file.path);
    if (file.facts) {
      local_text(w, file.facts->read);
      w.boolean(file.facts->opened);
    } else {
      // Three nulls: two for the values of local_text and one for the opened flag.
      w.null();
      w.null();
      w.null();
    }
    const bool opened = file.facts && file.facts->opened;
    if (opened && file.digested) {
      w.integer(static_cast<std::int64_t>(file.size));
      w.text(file.modified);
      // One number in nanoseconds: 5 s and 7 ns give 5000000007.
      w.integer(file.mtime_seconds * 1'000'000'000 + file.mtime_nanoseconds);
      w.text(file.sha256);
      w.null();
    } else {
      // Without a digest, the size found on opening is still worth keeping.
      if (opened)
        w.integer(static_cast<std::int64_t>(file.facts->size));
      else
        w.null();
      w.null();
      w.null();
      w.null();
      // The error column: null for a file not tried, the reason it did not open, or why it has no
      // digest.
      if (!file.facts)
        w.null();
      else if (!opened)
        w.text(json::is_valid_utf8(file.facts->reason)
                   ? file.facts->reason
                   : json::replace_invalid_utf8(file.facts->reason));
      else
        w.text(file.digest_error);
    }
    if (file.facts && !file.facts->read_error.empty()) {
      w.text(file.facts->read_error);
      w.integer(static_cast<std::int64_t>(file.facts->read_to));
    } else {
      w.null();
      w.null();
    }
    w.end();
  }
  // Must come before the channel is closed: the writer leaves a closed channel once it is empty,
  // and the last rows would be lost.
  hand_over();
  std::string().swap(batch_); // no room kept for a data set that is done
  db_.close_channel(index_);
}

DatabaseWriter::DatabaseWriter(std::size_t data_sets) {
  for (std::size_t i = 0; i < data_sets; ++i) {
    channels_.push_back(std::make_unique<Channel>());
    sets_.push_back(std::unique_ptr<SetRows>(new SetRows(*this, i)));
  }
}

DatabaseWriter::~DatabaseWriter() {
  // Still joinable when finish did not get as far as joining. The failure wakes the writer if it
  // waits for a batch, and it must have ended before its statements are finalized.
  if (writer_.joinable()) {
    fail("stopped");
    writer_.join();
  }
  // Statements go first, because sqlite3_close refuses a connection that still has some.
  for (::sqlite3_stmt* statement : statements_)
    sqlite3_finalize(statement);
  if (db_ != nullptr)
    sqlite3_close(db_);
  for (const auto& channel : channels_) {
    if (channel->spill_fd >= 0)
      ::close(channel->spill_fd);
  }
}

// Returns an empty string on success, otherwise the error. The file must exist already, as the
// flags do not include SQLITE_OPEN_CREATE. NOMUTEX asks that only one thread at a time use the
// connection: this one, then the writer, then finish after the join.
std::string DatabaseWriter::open(const std::string& path, const HostRecord& host) {
  path_ = path;
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
      SQLITE_OK)
    return db_ != nullptr ? sqlite3_errmsg(db_) : "cannot open the database";
  // The page size counts only if set before the first table is made. The transaction begun at the
  // end stays open until finish commits it.
  const std::string schema = std::string(pragmas) +
                             "PRAGMA user_version = " + std::to_string(schema_version) + ";" +
                             std::string(tables_sql()) + "BEGIN;";
  if (sqlite3_exec(db_, schema.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
    return sqlite3_errmsg(db_);
  for (std::size_t i = 0; i < statement_count; ++i) {
    ::sqlite3_stmt* statement = nullptr;
    // Prepared in the order of the Statement values, so a row's statement byte is its index in
    // `statements_`.
    const std::string sql = insert_sql(static_cast<Statement>(i));
    if (sqlite3_prepare_v3(db_, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) !=
        SQLITE_OK)
      return sqlite3_errmsg(db_);
    statements_.push_back(statement);
  }

  std::string rows;
  BatchWriter w(rows);
  w.begin(Statement::host);
  w.text("zudezuv-host db");
  w.integer(schema_version);
  w.text(ZUDEZUV_VERSION);
  w.integer(json::format_version);
  local_text(w, host.root.empty() ? "./" : host.root);
  w.end();
  for (const HostRecord::Directory& dir : host.directories) {
    w.begin(Statement::directory);
    w.text(dir.role);
    w.text(dir.found);
    if (dir.path)
      local_text(w, *dir.path);
    else {
      w.null();
      w.null();
    }
    w.end();
  }
  // Written directly, since the writer thread does not run yet; these rows come before those of
  // the data sets.
  write_batch(rows);
  if (failed_.load())
    return error_;
  writer_ = std::jthread([this] {
    try {
      write_all();
    } catch (const std::exception& e) {
      // An exception leaving the thread would end the process; as a failure it also wakes the
      // waiting producers.
      fail(e.what());
    }
  });
  return {};
}

void DatabaseWriter::fail(std::string error) {
  {
    std::lock_guard lock(error_mutex_);
    // The first error is kept, as later ones are often its consequences.
    if (error_.empty())
      error_ = std::move(error);
  }
  // Set after the text, so whoever sees the mark finds the error in place.
  failed_.store(true);
  for (const auto& channel : channels_) {
    // The lock closes the gap between a waiter's test of `failed_` and its sleep, in which a
    // notification would be missed. A caller must therefore not hold a channel's mutex, which is
    // why push unlocks first.
    std::lock_guard lock(channel->mutex);
    channel->changed.notify_all();
  }
}

int DatabaseWriter::spill_file() {
  const std::filesystem::path beside(path_);
  std::string dir = beside.parent_path().string();
  // A bare file name has no parent path; its directory is the current one.
  if (dir.empty())
    dir.assign(1, '.');
  // An unnamed file, which vanishes when its descriptor is closed.
  int fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0)
    return fd;
  // Where the file system has no unnamed files: one removed at once.
  std::string pattern = path_;
  pattern += ".spill-XXXXXX";
  fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd >= 0)
    ::unlink(pattern.c_str());
  return fd;
}

// Queues the batch, waits or spills it, keeping the batches in the order they were pushed.
void DatabaseWriter::push(std::size_t index, std::string&& batch) {
  Channel& ch = *channels_[index];
  std::unique_lock lock(ch.mutex);
  for (;;) {
    if (failed_.load())
      return;
    // While spilled batches are unread, new ones must follow them into the file even if the queue
    // has room: take empties the queue first, so a queued batch would overtake them.
    const bool spill_empty = ch.spill_read == ch.spill_written;
    if (spill_empty && ch.queue.size() < queue_limit) {
      ch.queue.push_back(std::move(batch));
      ch.changed.notify_all();
      return;
    }
    // A channel whose turn has not come must not wait here, as its queue is not emptied until the
    // channels before it are done.
    if (!ch.current || !spill_empty)
      break;
    // The writer is taking this data set's batches: wait for room.
    ch.changed.wait(lock);
  }
  if (ch.spill_fd < 0) {
    ch.spill_fd = spill_file();
    if (ch.spill_fd < 0) {
      const int error = errno;
      lock.unlock();
      fail(std::string("cannot make a spill file beside the database: ") + std::strerror(error));
      return;
    }
  }
  // A spilled batch is its length in 8 bytes and then its bytes: 100 bytes written at 0 move
  // `spill_written` to 108.
  const std::uint64_t n = batch.size();
  char size[8];
  std::memcpy(size, &n, 8);
  if (!write_all_at(ch.spill_fd, size, 8, ch.spill_written) ||
      !write_all_at(ch.spill_fd, batch.data(), batch.size(), ch.spill_written + 8)) {
    const int error = errno;
    lock.unlock();
    fail(std::string("spill file: ") + std::strerror(error != 0 ? error : EIO));
    return;
  }
  // Moved only when both parts are written, so the reader does not see half a batch.
  ch.spill_written += 8 + n;
  ch.changed.notify_all();
}

void DatabaseWriter::close_channel(std::size_t index) {
  Channel& ch = *channels_[index];
  std::lock_guard lock(ch.mutex);
  // Closing twice does no harm; DatabaseWriter::finish closes again what SetRows::finish has
  // closed.
  ch.closed = true;
  ch.changed.notify_all();
}

// Waits for the channel's next batch. Empty means that the channel is closed and drained, or that
// writing has failed; write_all tells the two apart by `failed_`.
std::optional<std::string> DatabaseWriter::take(std::size_t index) {
  Channel& ch = *channels_[index];
  std::unique_lock lock(ch.mutex);
  ch.changed.wait(lock, [&] {
    return failed_.load() || !ch.queue.empty() || ch.spill_read < ch.spill_written || ch.closed;
  });
  if (failed_.load())
    return std::nullopt;
  // Queued batches are older than spilled ones, so they go first.
  if (!ch.queue.empty()) {
    std::string batch = std::move(ch.queue.front());
    ch.queue.pop_front();
    // Wakes a producer that waits for room in the queue.
    ch.changed.notify_all();
    return batch;
  }
  if (ch.spill_read < ch.spill_written) {
    std::uint64_t n = 0;
    char size[8];
    std::string batch;
    if (read_all_at(ch.spill_fd, size, 8, ch.spill_read)) {
      std::memcpy(&n, size, 8);
      batch.resize(n);
    }
    if (batch.size() != n || !read_all_at(ch.spill_fd, batch.data(), n, ch.spill_read + 8)) {
      lock.unlock();
      fail("spill file: cannot be read back");
      return std::nullopt;
    }
    ch.spill_read += 8 + n;
    if (ch.spill_read == ch.spill_written) {
      // With both positions at 0, push may use the queue again and the next spill starts at the
      // front. The truncation only gives disk space back; the positions alone say what is valid.
      ch.spill_read = ch.spill_written = 0;
      [[maybe_unused]] const int ignored = ::ftruncate(ch.spill_fd, 0);
    }
    ch.changed.notify_all();
    return batch;
  }
  return std::nullopt;
}

void DatabaseWriter::write_all() {
  for (std::size_t i = 0; i < channels_.size() && !failed_.load(); ++i) {
    {
      Channel& ch = *channels_[i];
      std::lock_guard lock(ch.mutex);
      // From here on the producer waits for room instead of starting a spill.
      ch.current = true;
      ch.changed.notify_all();
    }
    // If the next thread id is 41, the base is 40 and this board's entry 0 becomes 40 + 0 + 1 =
    // 41.
    thread_base_ = next_thread_id_ - 1;
    while (std::optional<std::string> batch = take(i))
      write_batch(*batch);
    if (channels_[i]->spill_fd >= 0) {
      ::close(channels_[i]->spill_fd);
      // Keeps the destructor from closing the descriptor again.
      channels_[i]->spill_fd = -1;
    }
  }
}

// A row is its statement's number in one byte, then a tagged value for each parameter, then
// end_of_row.
void DatabaseWriter::write_batch(std::string_view bytes) {
  BatchReader r(bytes);
  while (!r.at_end() && !failed_.load()) {
    const std::uint8_t number = r.byte();
    if (number >= statements_.size())
      throw std::logic_error("a row of no statement");
    ::sqlite3_stmt* statement = statements_[number];
    const int count = sqlite3_bind_parameter_count(statement);
    int bound = SQLITE_OK;
    for (int p = 1; p <= count && bound == SQLITE_OK; ++p) {
      switch (r.tag()) {
      case ValueTag::null:
        bound = sqlite3_bind_null(statement, p);
        break;
      case ValueTag::integer:
        bound = sqlite3_bind_int64(statement, p, static_cast<sqlite3_int64>(r.number()));
        break;
      case ValueTag::text: {
        const std::string_view text = r.bytes();
        // SQLITE_STATIC makes no copy, so `bytes` must last until the step. The pointers left
        // bound afterwards are replaced before the statement is stepped again.
        bound =
            sqlite3_bind_text64(statement, p, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
        break;
      }
      case ValueTag::blob: {
        const std::string_view blob = r.bytes();
        bound = sqlite3_bind_blob64(statement, p, blob.data(), blob.size(), SQLITE_STATIC);
        break;
      }
      case ValueTag::new_record_id:
        // Remembered for the search row that follows.
        last_record_id_ = next_record_id_++;
        bound = sqlite3_bind_int64(statement, p, last_record_id_);
        break;
      case ValueTag::last_record_id:
        bound = sqlite3_bind_int64(statement, p, last_record_id_);
        break;
      case ValueTag::new_thread_id:
        bound = sqlite3_bind_int64(statement, p, next_thread_id_++);
        break;
      case ValueTag::thread_of:
        bound = sqlite3_bind_int64(statement, p,
                                   thread_base_ + static_cast<std::int64_t>(r.number()) + 1);
        break;
      case ValueTag::end_of_row:
        throw std::logic_error("a row with fewer values than its statement takes");
      }
    }
    if (bound != SQLITE_OK) {
      fail(sqlite3_errmsg(db_));
      return;
    }
    if (r.tag() != ValueTag::end_of_row)
      throw std::logic_error("a row with more values than its statement takes");
    const int stepped = sqlite3_step(statement);
    // Reset before the result is looked at, so the statement is ready for its next row.
    sqlite3_reset(statement);
    if (stepped != SQLITE_DONE) {
      fail(sqlite3_errstr(stepped));
      return;
    }
  }
}

std::string DatabaseWriter::finish() {
  // Lets the writer get past a data set that was not finished, instead of waiting for it without
  // end.
  for (std::size_t i = 0; i < channels_.size(); ++i)
    close_channel(i);
  // After this the connection belongs to the calling thread.
  if (writer_.joinable())
    writer_.join();
  if (failed_.load())
    return error_;
  // Indexes come after the rows, since building them once over full tables costs less than
  // updating them at every insert.
  if (sqlite3_exec(db_, std::string(indexes_sql()).c_str(), nullptr, nullptr, nullptr) !=
          SQLITE_OK ||
      sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
    return sqlite3_errmsg(db_);
  for (::sqlite3_stmt* statement : statements_)
    sqlite3_finalize(statement);
  // Leaves the destructor nothing to finalize a second time.
  statements_.clear();
  const int closed = sqlite3_close(db_);
  db_ = nullptr;
  if (closed != SQLITE_OK)
    return sqlite3_errstr(closed);
  // On the disk before it is renamed into place.
  const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0 || ::fsync(fd) != 0) {
    // Taken before the close, which may change errno.
    const std::string error = std::strerror(errno);
    if (fd >= 0)
      ::close(fd);
    return error;
  }
  ::close(fd);
  return {};
}

} // namespace zudezuv::db
