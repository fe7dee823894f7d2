#include "common/output.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <unistd.h>

namespace zudezuv {

void attach_fd(Output& out, int fd, LineEnds ends) {
  out.fd = fd;
  out.memory = nullptr;
  out.crlf = ends == LineEnds::crlf;
  out.error = 0;
  out.used = 0;
}

void attach_memory(Output& out, std::string& memory, LineEnds ends) {
  out.fd = -1;
  out.memory = &memory;
  out.crlf = ends == LineEnds::crlf;
  out.error = 0;
  out.used = 0;
}

bool flush(Output& out) {
  if (out.error != 0) {
    out.used = 0;
    return false;
  }
  if (out.memory != nullptr) {
    out.memory->append(out.buffer, out.used);
    out.used = 0;
    return true;
  }
  const char* p = out.buffer;
  std::size_t left = out.used;
  out.used = 0;
  while (left > 0) {
    ssize_t n = ::write(out.fd, p, left);
    if (n < 0) {
      if (errno == EINTR)
        continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        // Standard output left non-blocking by whoever opened it: the pipe
        // is full for now, so wait for the reader to make room.
        pollfd ready{out.fd, POLLOUT, 0};
        ::poll(&ready, 1, -1);
        continue;
      }
      out.error = errno;
      return false;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

void make_room(Output& out, std::size_t n) {
  if (out.used + n > Output::capacity)
    flush(out);
}

void put_verbatim(Output& out, const char* bytes, std::size_t n) {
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
