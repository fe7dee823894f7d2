#include "output/output.h"

#include "output/utf8_form.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <unistd.h>

namespace zudezuv {
namespace {

// Writes the `n` bytes at `p` to where `out` points; returns 0, or the
// errno of the failed write.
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
  if (out.error == 0)
    out.written += n;
  return out.error == 0;
}

// Converts and writes the buffer of `out`, in UTF-8 form, a piece at a
// time. A character or a CR LF that a piece's end cuts is taken whole by
// the next piece, which begins with it; one that the buffer's end cuts, by
// the next buffer, its first byte held until then.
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
        convert_to_utf8(form.table, joined, n > 0 ? 2 : 1, n > 0 ? 2 : 1, final && n == 0, o);
    form.holding = false;
    in += taken - 1;
    n -= taken - 1;
  }
  do {
    // A piece other than the last is full: it leaves one byte at most, or
    // takes the first of the next.
    const bool last = n <= Utf8Form::piece;
    const std::size_t size = last ? n : Utf8Form::piece;
    const std::size_t taken = convert_to_utf8(form.table, in, size, n, final && last, o);
    if (last && taken < n) {
      form.holding = true;
      form.held = static_cast<char>(in[taken]);
    }
    if (!write_out(out, start, static_cast<std::size_t>(o - start)))
      return false;
    o = start;
    in += last ? n : taken;
    n -= last ? n : taken;
  } while (n > 0);
  return true;
}

} // namespace

void attach_fd(Output& out, int fd, LineEnds ends) {
  out.fd = fd;
  out.memory = nullptr;
  out.crlf = ends == LineEnds::crlf;
  out.error = 0;
  out.written = 0;
  out.used = 0;
  out.utf8 = nullptr;
}

void attach_memory(Output& out, std::string& memory, LineEnds ends) {
  out.fd = -1;
  out.memory = &memory;
  out.crlf = ends == LineEnds::crlf;
  out.error = 0;
  out.written = 0;
  out.used = 0;
  out.utf8 = nullptr;
}

void use_utf8(Output& out, Utf8Form& form) {
  if (form.converted == nullptr) {
    open_table(form.table);
    form.converted.reset(new char[Utf8Form::converted_capacity]);
  }
  form.holding = false;
  out.utf8 = &form;
}

bool flush(Output& out) {
  if (out.error != 0) {
    out.used = 0;
    return false;
  }
  const bool written =
      out.utf8 == nullptr ? write_out(out, out.buffer, out.used) : write_converted(out, false);
  out.used = 0;
  return written;
}

bool finish(Output& out) {
  if (out.error != 0 || out.utf8 == nullptr)
    return flush(out);
  const bool written = write_converted(out, true);
  out.used = 0;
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
