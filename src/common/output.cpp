#include "common/output.h"

#include "common/cp932_blocks.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <poll.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace zudezuv {
namespace {

// Writes the `n` bytes at `p` to where `out` points; returns 0, or the
// errno of the failed write. Touches nothing of `out` but its destination,
// so that a converting thread may call it.
int write_all(const Output& out, const char* p, std::size_t n) {
  if (out.memory != nullptr) {
    out.memory->append(p, n);
    return 0;
  }
  while (n > 0) {
    ssize_t written = ::write(out.fd, p, n);
    if (written < 0) {
      if (errno == EINTR)
        continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        // Standard output left non-blocking by whoever opened it: the pipe
        // is full for now, so wait for the reader to make room.
        pollfd ready{out.fd, POLLOUT, 0};
        ::poll(&ready, 1, -1);
        continue;
      }
      return errno;
    }
    p += written;
    n -= static_cast<std::size_t>(written);
  }
  return 0;
}

bool write_out(Output& out, const char* p, std::size_t n) {
  out.error = write_all(out, p, n);
  return out.error == 0;
}

// No byte of code page 932 gives more than three bytes of UTF-8, and the
// converters below write up to 32 bytes past what they keep.
constexpr std::size_t converted_capacity = 3 * Output::capacity + 32;

// The UTF-8 of the character that begins at `p` (a byte of 0x80 or over,
// or a CR), written at `o`, which is moved past it; returns how many bytes
// the character took. `p[1]` must be readable: a lead byte's pair is always
// looked up, and a CR before an LF gives nothing (the LF comes next).
inline std::size_t convert_one_character(Cp932Table& table, const unsigned char* p, char*& o) {
  const unsigned char b = p[0];
  const Cp932Table::Entry* entry = &table.single[b];
  std::size_t taken = 1;
  if (entry->flags & Cp932Table::lead) {
    entry = &pair(table, b, p[1]);
    taken = entry->flags & Cp932Table::one_byte ? 1 : 2;
  }
  std::memcpy(o, entry, sizeof *entry);
  std::size_t length = entry->flags & Cp932Table::length_bits;
  if (b == '\r' && p[1] == '\n')
    length = 0;
  o += length;
  return taken;
}

// Converts the `n` bytes at `in` to UTF-8 at `to`, each CR LF as LF, and
// returns how many it took. A last byte that may begin a pair or a CR LF is
// left untaken unless `final`.
std::size_t convert_to_utf8(Cp932Table& table, const unsigned char* in, std::size_t n, bool final,
                            char*& to) {
  const unsigned char* p = in;
  const unsigned char* const end = in + n;
  char* o = to;
#if defined(__SSE2__)
  if (table.lead_ranges > 0)
    p = cp932_blocks::convert_blocks(table, p, end, o);
#endif
  while (p < end) {
    const unsigned char b = *p;
    if (b < 0x80 && b != '\r') {
      *o++ = static_cast<char>(b);
      ++p;
    } else if (end - p >= 2) {
      p += convert_one_character(table, p, o);
    } else {
      // The last byte: held when it may begin what the next buffer ends.
      if (!final && (b == '\r' || table.single[b].flags & Cp932Table::lead))
        break;
      const Cp932Table::Entry& entry = table.single[b];
      std::memcpy(o, &entry, sizeof entry);
      o += entry.flags & Cp932Table::length_bits;
      ++p;
    }
  }
  to = o;
  return static_cast<std::size_t>(p - in);
}

// Converts and writes the buffer of `out`, in UTF-8 form.
bool write_converted(Output& out, bool final) {
  Utf8Form& form = *out.utf8;
  const auto* in = reinterpret_cast<const unsigned char*>(out.buffer);
  std::size_t n = out.used;
  char* const start = form.converted.get();
  char* o = start;
  if (form.holding && (n > 0 || final)) {
    // The held byte with the first of this buffer (when there is one): the
    // conversion takes the held byte at least, and the next byte too when
    // it ends the held one's character or is a character of its own.
    const unsigned char joined[2] = {static_cast<unsigned char>(form.held),
                                     static_cast<unsigned char>(n > 0 ? in[0] : 0)};
    const std::size_t taken =
        convert_to_utf8(form.table, joined, n > 0 ? 2 : 1, final && n == 0, o);
    form.holding = false;
    in += taken - 1;
    n -= taken - 1;
  }
  const std::size_t taken = convert_to_utf8(form.table, in, n, final, o);
  if (taken < n) {
    form.holding = true;
    form.held = static_cast<char>(in[taken]);
  }
  return write_out(out, start, static_cast<std::size_t>(o - start));
}

} // namespace

void attach_fd(Output& out, int fd, LineEnds ends) {
  out.fd = fd;
  out.memory = nullptr;
  out.crlf = ends == LineEnds::crlf;
  out.error = 0;
  out.used = 0;
  out.buffer = out.storage;
  out.utf8 = nullptr;
}

void attach_memory(Output& out, std::string& memory, LineEnds ends) {
  out.fd = -1;
  out.memory = &memory;
  out.crlf = ends == LineEnds::crlf;
  out.error = 0;
  out.used = 0;
  out.buffer = out.storage;
  out.utf8 = nullptr;
}

// The converting threads and the buffers they take, a ring of slots used in
// turn: slot number k (of several buffers, so that the threads wait on each
// other less often) goes to place k % slots.size(), is filled in place by
// the listing (the Output's buffer is room in it), converted by whichever
// thread takes it first once it is handed over, and written when every
// slot before it is.
struct ConversionThreads {
  static constexpr std::size_t buffers_a_slot = 2;
  static constexpr std::size_t slot_capacity = 1 + buffers_a_slot * Output::capacity;
  static constexpr std::size_t converted_capacity = 3 * slot_capacity + 32;

  struct Slot {
    std::unique_ptr<char[]> bytes{new char[slot_capacity]};
    std::size_t n = 0; // a byte held from the slot before, then the buffers
    std::unique_ptr<char[]> converted{new char[converted_capacity]};
  };

  std::mutex mutex;
  std::condition_variable work; // a slot handed over, or stopping
  std::condition_variable turn; // a slot written: the next may be
  std::condition_variable room; // a place free for the listing's next slot
  std::vector<Slot> slots;
  std::uint64_t handed = 0;  // slots handed over; the listing fills the next
  std::uint64_t taken = 0;   // slots a thread has begun
  std::uint64_t written = 0; // slots written, in order
  int error = 0;             // errno of the first failed write
  bool stopping = false;
  std::vector<std::thread> threads;
};

namespace {

// Whether the last of the `n` bytes at `bytes` (which begin a character)
// may begin a character or a CR LF that the next bytes end: a CR, or a lead
// byte that begins a character. The lead bytes before it are walked from
// the first of their run, which begins a character: the byte before that
// run is no lead byte, so a character ends with it.
bool last_byte_waits(Cp932Table& table, const unsigned char* bytes, std::size_t n) {
  const unsigned char last = bytes[n - 1];
  if (last == '\r')
    return true;
  if (!(table.single[last].flags & Cp932Table::lead))
    return false;
  std::size_t i = n - 1;
  while (i > 0 && table.single[bytes[i - 1]].flags & Cp932Table::lead)
    --i;
  while (i < n - 1)
    i += pair(table, bytes[i], bytes[i + 1]).flags & Cp932Table::one_byte ? 1 : 2;
  return i == n - 1;
}

void convert_and_write(ConversionThreads& threads, const Output& out, Cp932Table& table) {
  std::unique_lock lock(threads.mutex);
  for (;;) {
    threads.work.wait(lock, [&] { return threads.stopping || threads.taken < threads.handed; });
    if (threads.taken == threads.handed)
      return;
    const std::uint64_t number = threads.taken++;
    ConversionThreads::Slot& slot = threads.slots[number % threads.slots.size()];
    lock.unlock();
    char* o = slot.converted.get();
    convert_to_utf8(table, reinterpret_cast<const unsigned char*>(slot.bytes.get()), slot.n, true,
                    o);
    const auto length = static_cast<std::size_t>(o - slot.converted.get());
    lock.lock();
    threads.turn.wait(lock, [&] { return threads.written == number; });
    if (threads.error == 0) {
      lock.unlock(); // only this thread writes now: the others wait for their turn
      const int error = write_all(out, slot.converted.get(), length);
      lock.lock();
      threads.error = error;
    }
    ++threads.written;
    threads.turn.notify_all();
    threads.room.notify_one();
  }
}

// Waits for the place of the listing's next slot to be free, and makes
// that slot's first buffer the buffer of `out`, after the byte held from
// the slot before. `lock` holds the threads' mutex. Returns false when a
// write has failed; the buffer is then the Output's own again.
bool open_slot(Output& out, Utf8Form& form, std::unique_lock<std::mutex>& lock) {
  ConversionThreads& threads = *form.threads;
  threads.room.wait(lock, [&] { return threads.handed - threads.written < threads.slots.size(); });
  if (threads.error != 0) {
    out.error = threads.error;
    out.buffer = out.storage;
    return false;
  }
  ConversionThreads::Slot& slot = threads.slots[threads.handed % threads.slots.size()];
  slot.n = 0;
  if (form.holding)
    slot.bytes[slot.n++] = form.held;
  form.holding = false;
  out.buffer = slot.bytes.get() + slot.n;
  return true;
}

void start_threads(Output& out, Utf8Form& form) {
  const auto cores = static_cast<int>(std::thread::hardware_concurrency());
  const int count = std::min(form.max_threads, cores - 1);
  if (count < 1) {
    form.max_threads = 0;
    return;
  }
  fill_rows(form.table); // from here on the threads only read it
  form.threads = std::make_unique<ConversionThreads>();
  ConversionThreads& threads = *form.threads;
  // One slot for each thread to convert and one for the listing to fill,
  // every page of them touched now, so that the memory a run takes does not
  // depend on how many of them its output comes to.
  threads.slots.resize(static_cast<std::size_t>(count + 1));
  for (ConversionThreads::Slot& slot : threads.slots) {
    std::memset(slot.bytes.get(), 0, ConversionThreads::slot_capacity);
    std::memset(slot.converted.get(), 0, ConversionThreads::converted_capacity);
  }
  for (int i = 0; i < count; ++i)
    threads.threads.emplace_back(convert_and_write, std::ref(threads), std::cref(out),
                                 std::ref(form.table));
  // The bytes put so far move into the first slot: from here on the
  // listing fills the slots where they lie.
  std::unique_lock lock(threads.mutex);
  if (open_slot(out, form, lock))
    std::memcpy(out.buffer, out.storage, out.used);
}

// Takes the buffer of `out`, which lies in the slot the listing fills, into
// that slot, and hands the slot to the threads when it has no room for
// another buffer, or with `final`; with `final`, nothing is held for a next
// one, and there is no next buffer.
bool hand_over(Output& out, bool final) {
  Utf8Form& form = *out.utf8;
  ConversionThreads& threads = *form.threads;
  ConversionThreads::Slot& slot = threads.slots[threads.handed % threads.slots.size()];
  slot.n += out.used;
  if (!final && ConversionThreads::slot_capacity - slot.n >= Output::capacity) {
    out.buffer = slot.bytes.get() + slot.n;
    return true;
  }
  const auto* bytes = reinterpret_cast<const unsigned char*>(slot.bytes.get());
  form.holding = !final && slot.n > 0 && last_byte_waits(form.table, bytes, slot.n);
  if (form.holding)
    form.held = slot.bytes[--slot.n];
  std::unique_lock lock(threads.mutex);
  ++threads.handed;
  threads.work.notify_one();
  return final || open_slot(out, form, lock);
}

// Lets the threads convert and write what they have, and ends them.
// Returns the errno of the first failed write, or 0.
int end_threads(Utf8Form& form) {
  ConversionThreads& threads = *form.threads;
  {
    std::lock_guard lock(threads.mutex);
    threads.stopping = true;
  }
  threads.work.notify_all();
  for (std::thread& thread : threads.threads)
    thread.join();
  const int error = threads.error;
  form.threads.reset();
  return error;
}

} // namespace

Utf8Form::Utf8Form() = default;

Utf8Form::~Utf8Form() {
  if (threads != nullptr)
    end_threads(*this);
}

void use_utf8(Output& out, Utf8Form& form) {
  if (form.converted == nullptr) {
    open_table(form.table);
    form.converted.reset(new char[converted_capacity]);
  }
  form.holding = false;
  form.buffers_converted = 0;
  out.utf8 = &form;
}

bool flush(Output& out) {
  if (out.error != 0) {
    out.used = 0;
    return false;
  }
  bool written;
  if (out.utf8 == nullptr) {
    written = write_out(out, out.buffer, out.used);
  } else {
    Utf8Form& form = *out.utf8;
    if (form.threads == nullptr && form.max_threads > 0 &&
        form.buffers_converted++ >= form.buffers_before_threads)
      start_threads(out, form);
    written = out.utf8->threads != nullptr ? hand_over(out, false) : write_converted(out, false);
  }
  out.used = 0;
  return written;
}

bool finish(Output& out) {
  if (out.utf8 == nullptr || out.utf8->threads == nullptr) {
    if (out.error != 0 || out.utf8 == nullptr)
      return flush(out);
    const bool written = write_converted(out, true);
    out.used = 0;
    return written;
  }
  // The last slot goes to the threads, and the buffer is the Output's own
  // again before they end, and their slots with them.
  bool written = out.error == 0 && hand_over(out, true);
  out.buffer = out.storage;
  out.used = 0;
  const int error = end_threads(*out.utf8);
  if (written && error != 0) {
    out.error = error;
    written = false;
  }
  return written;
}

void make_room(Output& out, std::size_t n) {
  if (out.used + n > Output::capacity)
    flush(out);
}

namespace {

// Copies `n` bytes that hold no line feed as they are.
void put_unchanged(Output& out, const char* bytes, std::size_t n) {
  while (n > 0) {
    if (out.used == Output::capacity)
      flush(out);
    const std::size_t k = std::min(n, Output::capacity - out.used);
    std::memcpy(out.buffer + out.used, bytes, k);
    out.used += k;
    bytes += k;
    n -= k;
  }
}

} // namespace

void put_crlf_text(Output& out, const char* bytes, std::size_t n) {
  if (out.crlf) {
    put_unchanged(out, bytes, n);
    return;
  }
  // Each pair's CR goes; its LF is the line end of an LF output.
  for (const char* const end = bytes + n; bytes < end;) {
    const void* lf = std::memchr(bytes, '\n', static_cast<std::size_t>(end - bytes));
    if (lf == nullptr) {
      put_unchanged(out, bytes, static_cast<std::size_t>(end - bytes));
      return;
    }
    const char* at = static_cast<const char*>(lf);
    const char* cut = at > bytes && at[-1] == '\r' ? at - 1 : at;
    put_unchanged(out, bytes, static_cast<std::size_t>(cut - bytes));
    put_line_end(out);
    bytes = at + 1;
  }
}

char* copy_translated_to(char* p, const char* text, std::size_t length, bool crlf) {
  for (std::size_t i = 0; i < length; ++i) {
    if (text[i] == '\n' && crlf)
      *p++ = '\r';
    *p++ = text[i];
  }
  return p;
}

void write_translated(Output& out, std::string_view bytes) {
  const char* p = bytes.data();
  const char* end = p + bytes.size();
  while (p < end) {
    if (Output::capacity - out.used < 2)
      flush(out);
    // Copy up to the next LF, or as much as fits, in one go.
    std::size_t room = Output::capacity - out.used - 1;
    std::size_t n = std::min(static_cast<std::size_t>(end - p), room);
    const void* lf = out.crlf ? std::memchr(p, '\n', n) : nullptr;
    if (lf != nullptr)
      n = static_cast<std::size_t>(static_cast<const char*>(lf) - p);
    std::memcpy(out.buffer + out.used, p, n);
    out.used += n;
    p += n;
    if (lf != nullptr) {
      out.buffer[out.used++] = '\r';
      out.buffer[out.used++] = '\n';
      ++p;
    }
  }
}

} // namespace zudezuv
