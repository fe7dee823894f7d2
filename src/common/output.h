// The one output layer of the tool. Every byte a listing prints goes through
// an Output, which behaves as an MS-DOS text stream: each 0x0A byte leaves as
// CR LF, whatever its source, and every other byte (CR and NUL included)
// leaves unchanged. The translation happens here and nowhere else. An Output
// for a program whose format wants plain LF line ends (the JSON export) is
// attached with LineEnds::lf and writes every byte unchanged.
//
// An Output in UTF-8 form (use_utf8) fills its buffer exactly as above and
// converts it as it writes it out: code page 932 to UTF-8, each CR LF as LF.
// The listings so print the same bytes either way, and only the writing of
// a full buffer costs more.
#pragma once

#include "common/text_decoding.h"

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace zudezuv {

enum class LineEnds {
  crlf, // each LF leaves as CR LF: the listings
  lf,   // bytes leave unchanged
};

// What the UTF-8 form needs beside the buffer: the code page table, room
// for a buffer's worth of UTF-8, and the last byte of the previous buffer
// when it may begin a character or a CR LF that the next one ends.
struct Utf8Form {
  Cp932Table table;
  std::unique_ptr<char[]> converted;
  bool holding = false;
  char held = 0;
};

struct Output {
  static constexpr std::size_t capacity = 64 * 1024;

  int fd = -1;                   // full buffers are written here...
  std::string* memory = nullptr; // ...or appended here, when set (tests, fuzzing)
  int error = 0;                 // errno of the first failed write; 0 while all is well
  bool crlf = true;              // LineEnds::crlf
  Utf8Form* utf8 = nullptr;      // set by use_utf8
  std::size_t used = 0;
  char buffer[capacity];
};

// Points `out` at a file descriptor or at a string; the buffer starts empty.
void attach_fd(Output& out, int fd, LineEnds ends = LineEnds::crlf);
void attach_memory(Output& out, std::string& memory, LineEnds ends = LineEnds::crlf);

// Puts `out` in UTF-8 form, with `form` for its state, from the next byte
// written on. Throws std::system_error when the C library has no converter
// from code page 932.
void use_utf8(Output& out, Utf8Form& form);

// Writes the buffered bytes out. Returns false once any write has failed;
// after a failure further output is dropped, and `error` keeps the reason.
bool flush(Output& out);

// The end of the output: flushes, and in UTF-8 form converts a byte held
// from the last buffer (a lead byte with nothing after it gives U+FFFD).
bool finish(Output& out);

inline bool failed(const Output& out) {
  return out.error != 0;
}

// Slow paths of the inline writers below.
void write_translated(Output& out, std::string_view bytes);
void make_room(Output& out, std::size_t n);

// Writes `bytes` with the text-stream translation. Runs without a line feed
// that fit the buffer are copied in one go; everything else takes the slow path.
inline void put(Output& out, std::string_view bytes) {
  if (bytes.empty()) // its data() may be null, which memchr and memcpy must not see
    return;
  if (bytes.size() <= Output::capacity - out.used &&
      (!out.crlf || std::memchr(bytes.data(), '\n', bytes.size()) == nullptr)) {
    std::memcpy(out.buffer + out.used, bytes.data(), bytes.size());
    out.used += bytes.size();
    return;
  }
  write_translated(out, bytes);
}

// Writes one byte with the text-stream translation.
inline void put(Output& out, char c) {
  if (out.used + 2 > Output::capacity)
    make_room(out, 2);
  if (c == '\n' && out.crlf)
    out.buffer[out.used++] = '\r';
  out.buffer[out.used++] = c;
}

// Writes bytes that are already in their output form, unchanged: the
// caller vouches that each LF among them is meant to leave as it is (the LF
// of a CR LF it writes on purpose). For runs copied from CR LF text whose
// line ends are the listing's own.
void put_verbatim(Output& out, const char* bytes, std::size_t n);

// Direct writes into the buffer, for the formatters: reserve(out, n) makes
// room for n bytes (at most capacity), flushing when it must, and returns
// where they go; the caller writes at most n bytes there, none of them a line
// feed (nothing translates them), and hands the end of what it wrote to
// commit. Bytes written past that end are not output.
inline char* reserve(Output& out, std::size_t n) {
  if (Output::capacity - out.used < n)
    flush(out);
  return out.buffer + out.used;
}

inline void commit(Output& out, char* end) {
  out.used = static_cast<std::size_t>(end - out.buffer);
}

// "\n": CR LF, or LF alone for LineEnds::lf.
inline void put_line_end(Output& out) {
  char* p = reserve(out, 2);
  if (out.crlf)
    *p++ = '\r';
  *p++ = '\n';
  commit(out, p);
}

} // namespace zudezuv
