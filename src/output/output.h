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

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace zudezuv {

enum class LineEnds {
  crlf, // each LF leaves as CR LF: the listings
  lf,   // bytes leave unchanged
};

// The code page table and the room for converted bytes of an Output in
// UTF-8 form: output/utf8_form.h.
struct Utf8Form;

struct Output {
  static constexpr std::size_t capacity = 64 * 1024;

  int fd = -1;                   // full buffers are written here...
  std::string* memory = nullptr; // ...or appended here, when set (tests, fuzzing)
  int error = 0;                 // errno of the first failed write; 0 while all is well
  std::uint64_t written = 0;     // bytes written out so far (to fd or memory)
  bool crlf = true;              // LineEnds::crlf
  Utf8Form* utf8 = nullptr;      // set by use_utf8
  std::size_t used = 0;
  char buffer[capacity];

  Output() = default;
  Output(const Output&) = delete; // 64 KiB, and a destination: never copied
  Output& operator=(const Output&) = delete;
};

// Points `out` at a file descriptor or at a string; the buffer starts empty.
void attach_fd(Output& out, int fd, LineEnds ends = LineEnds::crlf);
void attach_memory(Output& out, std::string& memory, LineEnds ends = LineEnds::crlf);

// How `out` writes each line feed from the next byte on.
inline void set_line_ends(Output& out, LineEnds ends) {
  out.crlf = ends == LineEnds::crlf;
}

// Puts `out` in UTF-8 form, with `form` for its state, from the next byte
// written on. Throws std::bad_alloc when memory is lacking for its table.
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

// Writes `n` bytes of the host's CR LF text in which every LF ends a CR LF
// pair, each pair being one line end: to a CR LF output the bytes are their
// own printed form and go out as they are; to an LF output each pair leaves
// as an LF. Every other byte, a lone CR included, leaves unchanged.
void put_crlf_text(Output& out, const char* bytes, std::size_t n);

// A place in room reserved in an Output's buffer, for the formatters (see
// format.h), which write a line of fixed fields through it with one check of
// the buffer for the whole line: begin_write<Room>(out) makes room for Room
// bytes, flushing when it must, and a line too long for the buffer is
// refused when compiling. The caller writes at most Room bytes through the
// cursor, line feeds only through write_char, write_line_end and
// copy_translated (which translate them), and hands the cursor to end_write;
// bytes written past its end are not output.
//
// A debug build keeps the end of the room in the cursor and checks each
// write against it (check_room), so that a room reckoned too small stops
// the program at the write that overruns it instead of overrunning the
// buffer silently.
struct Cursor {
  char* p;
  bool crlf; // LineEnds::crlf
#ifndef NDEBUG
  const char* end; // the end of the room reserved
#endif
};

// In a debug build, stops the program unless the `n` bytes from `at` (a
// write through `c`: the bytes it keeps and any it lays down past them) lie
// in the room reserved for `c`.
inline void check_room([[maybe_unused]] const Cursor& c, [[maybe_unused]] const char* at,
                       [[maybe_unused]] std::size_t n) {
#ifndef NDEBUG
  assert(at <= c.end && n <= static_cast<std::size_t>(c.end - at) &&
         "a write past the room reserved for it");
#endif
}

inline void check_room(const Cursor& c, std::size_t n) {
  check_room(c, c.p, n);
}

namespace output_detail {

inline Cursor cursor_at([[maybe_unused]] Output& out, char* p, [[maybe_unused]] std::size_t room) {
#ifndef NDEBUG
  return {p, out.crlf, p + room};
#else
  return {p, out.crlf};
#endif
}

} // namespace output_detail

template <std::size_t Room>
inline Cursor begin_write(Output& out) {
  static_assert(Room <= Output::capacity, "the line fits the output's buffer");
  if (Output::capacity - out.used < Room)
    flush(out);
  return output_detail::cursor_at(out, out.buffer + out.used, Room);
}

// The same for a room known only when running, such as a text's, at most
// the buffer's capacity.
inline Cursor begin_write(Output& out, std::size_t room) {
  assert(room <= Output::capacity);
  if (Output::capacity - out.used < room)
    flush(out);
  return output_detail::cursor_at(out, out.buffer + out.used, room);
}

// The room left in the buffer before it must be written out.
inline std::size_t room_left(const Output& out) {
  return Output::capacity - out.used;
}

inline void end_write(Output& out, const Cursor& c) {
  check_room(c, 0);
  out.used = static_cast<std::size_t>(c.p - out.buffer);
}

// "\n": CR LF, or LF alone for LineEnds::lf.
inline void write_line_end(Cursor& c) {
  check_room(c, 2);
  if (c.crlf)
    *c.p++ = '\r';
  *c.p++ = '\n';
}

// %c: one byte, a line feed as the line end.
inline void write_char(Cursor& c, char byte) {
  check_room(c, 2);
  if (byte == '\n' && c.crlf)
    *c.p++ = '\r';
  *c.p++ = byte;
}

// Slow path of copy_translated; returns the end of what it wrote.
char* copy_translated_to(char* p, const char* text, std::size_t length, bool crlf);

// `length` bytes of `text`, each line feed as the line end: at most twice
// `length` bytes.
inline void copy_translated(Cursor& c, const char* text, std::size_t length) {
  check_room(c, 2 * length);
  c.p = copy_translated_to(c.p, text, length, c.crlf);
}

// "\n": CR LF, or LF alone for LineEnds::lf.
inline void put_line_end(Output& out) {
  Cursor c = begin_write<2>(out);
  write_line_end(c);
  end_write(out, c);
}

} // namespace zudezuv
