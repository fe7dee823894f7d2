#include "notes/text_line.h"

#include "common/byte_scan.h"

#include <cstring>

namespace zudezuv {
namespace {

constexpr int cr = 0x0D;
constexpr int lf = 0x0A;

// Stores bytes of one line into a bounded destination; bytes past its room
// are counted as consumed but not kept.
struct LineSink {
  char* dest;
  std::size_t room; // bytes that may be stored, the terminator excluded
  std::size_t stored = 0;

  void store(int byte) {
    if (stored < room)
      dest[stored++] = static_cast<char>(byte);
  }
};

} // namespace

std::size_t read_text_line(char* dest, std::size_t capacity, Reader& reader) {
  LineSink sink{dest, capacity - 1};
  int previous = 0;
  for (int byte; (byte = read_byte(reader)) >= 0; previous = byte) {
    if (previous == cr && byte == lf)
      break;
    if (previous == cr)
      sink.store(cr);
    if (byte != lf && byte != cr)
      sink.store(byte);
  }
  dest[sink.stored] = '\0';
  return sink.stored;
}

namespace {

// The position after the LF of the first CR LF pair that ends at or after
// `from` + 1; `end` when there is none.
std::size_t after_next_pair(const char* p, std::size_t from, std::size_t end) {
  while (from < end) {
    const void* found = std::memchr(p + from, lf, end - from);
    if (found == nullptr)
      return end;
    const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(found) - p);
    if (at > from && p[at - 1] == cr)
      return at + 1;
    from = at + 1;
  }
  return end;
}

} // namespace

void put_text_lines(Output& out, const unsigned char* block, std::size_t length) {
  const char* const p = reinterpret_cast<const char*>(block);
  // The body: the lines that end with a CR LF pair, up to the last pair.
  std::size_t body = length;
  while (body > 0) {
    const void* found = memrchr(p, lf, body);
    if (found == nullptr) {
      body = 0;
      break;
    }
    const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(found) - p);
    if (at > 0 && p[at - 1] == cr) {
      body = at + 1;
      break;
    }
    body = at; // a lone LF: the last pair lies before it
  }

  std::size_t at = 0;
  while (at < body) {
    // A run of whole lines stops at a NUL or a lone LF only: its pairs are
    // its line ends.
    const std::size_t stop = at + find_nul_or_lone_lf(p + at, body - at);
    if (stop > at)
      put_crlf_text(out, p + at, stop - at);
    if (stop == body)
      break;
    if (p[stop] == lf) {
      at = stop + 1; // a lone LF is dropped
      continue;
    }
    // A NUL ends the printed text of its line; the rest of the line, up to
    // its pair, is not printed.
    put_line_end(out);
    at = after_next_pair(p, stop + 1, body);
  }

  if (body < length) {
    // The last line, with no CR LF after it: its bytes but the LFs, up to
    // its first NUL, less a CR that is the very last byte of the block.
    std::size_t end = p[length - 1] == cr ? length - 1 : length;
    if (const void* nul = std::memchr(p + body, 0, end - body))
      end = static_cast<std::size_t>(static_cast<const char*>(nul) - p);
    for (std::size_t from = body; from < end;) {
      const void* found = std::memchr(p + from, lf, end - from);
      const std::size_t to =
          found == nullptr ? end : static_cast<std::size_t>(static_cast<const char*>(found) - p);
      put_crlf_text(out, p + from, to - from);
      from = to + 1;
    }
    put_line_end(out);
  }
}

void upper_copy(char* dest, const char* src) {
  std::size_t i = 0;
  for (; src[i] != '\0'; ++i) {
    char c = src[i];
    dest[i] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 0x20) : c;
  }
  dest[i] = '\0';
}

} // namespace zudezuv
