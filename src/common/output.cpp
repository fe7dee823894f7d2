#include "common/output.h"

#include "common/cp932_blocks.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <poll.h>
#include <sched.h>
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
// turn: slot number k (of several buffers, so that handing them over costs
// little) goes to place k % slots.size(), is filled in place by the listing
// (the Output's buffer is room in it), converted by the thread that took
// number k, into that thread's own room for UTF-8, and written when every
// slot before it is. A slot is free for the listing again once it is
// converted.
//
// The listing and the threads tell each other through the counters alone,
// without a lock: a slot is handed over every few tens of microseconds, and
// a lock, or a sleeping thread to wake, for each would cost the listing a
// good part of that. So the one thread that waits for the next slot waits
// on the processor (see wait_until), and it wakes the thread that waits for
// the slot after, once it has its own; the others sleep. The listing wakes
// a thread only when that one has waited so long that it sleeps. (Waking a
// thread can take a few hundred microseconds on a virtual machine, and a
// slot then waits that long for its thread: keeping every waiting thread
// awake served such a slot sooner on a quiet machine, but at up to twice
// the processor time, and it lost on a busy one.)
struct ConversionThreads {
  static constexpr std::size_t buffers_a_slot = 2;
  static constexpr std::size_t slot_capacity = 1 + buffers_a_slot * Output::capacity;
  // A slot is converted in pieces of this many bytes (see convert_slot).
  static constexpr std::size_t piece = 16 * 1024;
  // Room for the UTF-8 of a slot of ASCII and double-byte characters (at
  // most three bytes for two), and for one more piece of the worst kind;
  // the converters write up to 32 bytes past what they keep.
  static constexpr std::size_t converted_capacity = slot_capacity / 2 * 3 + 3 * piece + 32;
  // In `handed` once the listing has ended (or the threads must end): no
  // slot is handed over after it.
  static constexpr std::uint64_t ended = std::uint64_t{1} << 63;

  struct Slot {
    std::unique_ptr<char[]> bytes{new char[slot_capacity]};
    std::size_t n = 0;                 // a byte held from the slot before, then the buffers
    std::atomic<bool> fillable{false}; // by the listing: touched first, or converted
  };

  std::unique_ptr<Slot[]> slots;
  std::size_t slot_count = 0;
  std::atomic<std::uint64_t> handed{0};  // slots handed over; the listing fills the next
  std::atomic<int> asleep{0};            // threads asleep until `handed` changes
  std::atomic<std::uint64_t> taken{0};   // slot numbers the threads have taken
  std::atomic<std::uint64_t> next{0};    // the slot number whose thread waits for it awake
  std::atomic<std::uint64_t> written{0}; // slots written, in order
  std::atomic<int> error{0};             // errno of the first failed write
  std::vector<std::thread> threads;
  // Each thread's room for the UTF-8 of a slot, kept to itself, so that its
  // cache keeps it and the slot is free as soon as it is converted.
  std::vector<std::unique_ptr<char[]>> converted;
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

// Waits until `ready` holds for the value of `a`, and returns that value:
// first on the processor, for up to `awake` (most of what the threads and
// the listing wait for comes within microseconds, sooner than a sleeping
// thread is woken), then asleep until `a` changes, counted in `asleep` when
// given, for whoever changes it to know that it must wake the thread.
template <typename T, typename Ready>
T wait_until(const std::atomic<T>& a, Ready ready, std::chrono::microseconds awake,
             std::atomic<int>* asleep = nullptr) {
  T value = a.load(std::memory_order_acquire);
  if (ready(value))
    return value;
  const auto give_up = std::chrono::steady_clock::now() + awake;
  for (int i = 1; !ready(value); ++i) {
#if defined(__SSE2__)
    _mm_pause();
#endif
    value = a.load(std::memory_order_acquire);
    if (i % 64 != 0 || std::chrono::steady_clock::now() < give_up)
      continue;
    if (asleep != nullptr)
      asleep->fetch_add(1); // before `a` is read again: see hand_over
    for (value = a.load(); !ready(value); value = a.load())
      a.wait(value);
    if (asleep != nullptr)
      asleep->fetch_sub(1);
  }
  return value;
}

constexpr std::chrono::microseconds briefly{50};
// Longer than the listing takes to fill a slot at its fastest, a few tens
// of microseconds.
constexpr std::chrono::microseconds a_slot_long{100};

// Writes the `n` bytes at `p` in the turn of the slot being written, unless
// a write has failed.
void write_in_turn(ConversionThreads& threads, const Output& out, const char* p, std::size_t n) {
  if (threads.error.load(std::memory_order_relaxed) == 0) {
    const int error = write_all(out, p, n);
    if (error != 0)
      threads.error.store(error, std::memory_order_relaxed);
  }
}

// Converts slot number `number` into `converted`, frees it, and writes its
// UTF-8 in its turn. The slot goes a piece at a time: when the room left
// might not hold the next piece's UTF-8 (a text of single-byte kana, or of
// bytes that are no characters, gives three bytes for each), what is
// converted is written as soon as the slot's turn has come, and the room is
// used again.
void convert_slot(ConversionThreads& threads, const Output& out, Cp932Table& table,
                  std::uint64_t number, char* const converted) {
  ConversionThreads::Slot& slot = threads.slots[number % threads.slot_count];
  const auto* bytes = reinterpret_cast<const unsigned char*>(slot.bytes.get());
  const char* const room_end = converted + ConversionThreads::converted_capacity - 32;
  char* o = converted;
  bool in_turn = false;
  auto wait_for_turn = [&] {
    if (!in_turn)
      wait_until(
          threads.written, [&](std::uint64_t w) { return w == number; }, briefly);
    in_turn = true;
  };
  for (std::size_t done = 0; done < slot.n;) {
    // Two bytes or more, or the last: each piece takes one byte at least.
    const std::size_t n = std::min(slot.n - done, ConversionThreads::piece);
    if (static_cast<std::size_t>(room_end - o) < 3 * n) {
      wait_for_turn();
      write_in_turn(threads, out, converted, static_cast<std::size_t>(o - converted));
      o = converted;
    }
    done += convert_to_utf8(table, bytes + done, n, done + n == slot.n, o);
  }
#if defined(__SSE2__)
  // Out of every cache: as the listing fills the slot again, its lines come
  // from memory, streamed ahead of its writes, where a line that this
  // thread's cache shares would have to be taken back one at a time (which
  // made the listing take up to twice as long).
  for (std::size_t i = 0; i < slot.n; i += 64)
    _mm_clflush(slot.bytes.get() + i);
#endif
  slot.fillable.store(true, std::memory_order_release);
  slot.fillable.notify_one();
  wait_for_turn();
  write_in_turn(threads, out, converted, static_cast<std::size_t>(o - converted));
}

// Each thread's work: the next slot number not taken, converted when the
// listing has handed it over, and written in its turn; until the listing
// has ended and the number is past its last slot.
void convert_and_write(ConversionThreads& threads, const Output& out, Cp932Table& table,
                       std::size_t own_slot, char* const converted) {
  // Every page of the thread's memory touched before its work, so that the
  // memory a run takes does not depend on how its output converts, and not
  // by the listing's thread, which would wait for it.
  std::memset(converted, 0, ConversionThreads::converted_capacity);
  ConversionThreads::Slot& first = threads.slots[own_slot];
  std::memset(first.bytes.get(), 0, ConversionThreads::slot_capacity);
  first.fillable.store(true, std::memory_order_release);
  first.fillable.notify_one();
  for (;;) {
    const std::uint64_t number = threads.taken.fetch_add(1, std::memory_order_relaxed);
    // Asleep while another thread waits for the slot before; then awake.
    wait_until(
        threads.next, [&](std::uint64_t n) { return n == number; }, std::chrono::microseconds{0});
    const std::uint64_t handed = wait_until(
        threads.handed,
        [&](std::uint64_t h) { return (h & ConversionThreads::ended) != 0 || h > number; },
        a_slot_long, &threads.asleep);
    threads.next.store(number + 1, std::memory_order_release);
    threads.next.notify_all();
    if ((handed & ~ConversionThreads::ended) <= number)
      return;
    convert_slot(threads, out, table, number, converted);
    threads.written.store(number + 1, std::memory_order_release);
    threads.written.notify_all();
  }
}

// Waits for the listing's next slot to be free, and makes its first buffer
// the buffer of `out`, after the byte held from the slot before. Returns
// false when a write has failed; the buffer is then the Output's own again.
bool open_slot(Output& out, Utf8Form& form) {
  ConversionThreads& threads = *form.threads;
  const std::uint64_t number = threads.handed.load(std::memory_order_relaxed);
  ConversionThreads::Slot& slot = threads.slots[number % threads.slot_count];
  wait_until(
      slot.fillable, [](bool fillable) { return fillable; }, briefly);
  if (const int error = threads.error.load(std::memory_order_relaxed); error != 0) {
    out.error = error;
    out.buffer = out.storage;
    return false;
  }
  slot.n = 0;
  if (form.holding)
    slot.bytes[slot.n++] = form.held;
  form.holding = false;
  out.buffer = slot.bytes.get() + slot.n;
  return true;
}

// The processors this process may run on.
int processors() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0)
    return CPU_COUNT(&set);
  return static_cast<int>(std::thread::hardware_concurrency());
}

void start_threads(Output& out, Utf8Form& form) {
  // One processor is the listing's. The threads that wait do so on the
  // processor for a while: there must be one for each.
  const int count = std::min(form.max_threads, processors() - 1);
  if (count < 1) {
    form.max_threads = 0;
    return;
  }
  fill_rows(form.table); // from here on the threads only read it
  form.threads = std::make_unique<ConversionThreads>();
  ConversionThreads& threads = *form.threads;
  // One slot for each thread to convert and one for the listing to fill;
  // each thread touches one of them, and the listing the first.
  threads.slot_count = static_cast<std::size_t>(count + 1);
  threads.slots = std::make_unique<ConversionThreads::Slot[]>(threads.slot_count);
  std::memset(threads.slots[0].bytes.get(), 0, ConversionThreads::slot_capacity);
  threads.slots[0].fillable.store(true, std::memory_order_relaxed);
  for (int i = 0; i < count; ++i) {
    char* converted =
        threads.converted.emplace_back(new char[ConversionThreads::converted_capacity]).get();
    threads.threads.emplace_back(convert_and_write, std::ref(threads), std::cref(out),
                                 std::ref(form.table), static_cast<std::size_t>(i + 1), converted);
  }
  // The bytes put so far move into the first slot: from here on the
  // listing fills the slots where they lie.
  if (open_slot(out, form))
    std::memcpy(out.buffer, out.storage, out.used);
}

// Takes the buffer of `out`, which lies in the slot the listing fills, into
// that slot, and hands the slot to the threads when it has no room for
// another buffer, or with `final`; with `final`, nothing is held for a next
// one, and there is no next buffer.
bool hand_over(Output& out, bool final) {
  Utf8Form& form = *out.utf8;
  ConversionThreads& threads = *form.threads;
  const std::uint64_t number = threads.handed.load(std::memory_order_relaxed);
  ConversionThreads::Slot& slot = threads.slots[number % threads.slot_count];
  slot.n += out.used;
  if (!final && ConversionThreads::slot_capacity - slot.n >= Output::capacity) {
    out.buffer = slot.bytes.get() + slot.n;
    return true;
  }
  const auto* bytes = reinterpret_cast<const unsigned char*>(slot.bytes.get());
  form.holding = !final && slot.n > 0 && last_byte_waits(form.table, bytes, slot.n);
  if (form.holding)
    form.held = slot.bytes[--slot.n];
  slot.fillable.store(false, std::memory_order_relaxed);
  // Stored before `asleep` is read, as a thread counts itself there before
  // it reads `handed` and sleeps: either it sees this slot or it is counted.
  threads.handed.store(number + 1);
  if (threads.asleep.load() != 0)
    threads.handed.notify_all();
  return final || open_slot(out, form);
}

// Lets the threads convert and write what they have, and ends them.
// Returns the errno of the first failed write, or 0.
int end_threads(Utf8Form& form) {
  ConversionThreads& threads = *form.threads;
  threads.handed.fetch_or(ConversionThreads::ended, std::memory_order_release);
  threads.handed.notify_all();
  for (std::thread& thread : threads.threads)
    thread.join();
  const int error = threads.error.load(std::memory_order_relaxed);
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
