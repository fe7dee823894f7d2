#include "common/text_line.h"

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

std::int64_t next_text_line(char* dest, std::size_t capacity, const unsigned char* block,
                            std::int64_t start, std::int64_t end) {
  LineSink sink{dest, capacity - 1};
  if (start < 0) // not a position in the block
    start = end;
  std::int64_t consumed = 0;
  int previous = 0;
  while (start + consumed < end) {
    int byte = block[start + consumed];
    ++consumed;
    if (previous == cr && byte == lf)
      break;
    if (previous == cr)
      sink.store(cr);
    if (byte != lf && byte != cr)
      sink.store(byte);
    previous = byte;
  }
  dest[sink.stored] = '\0';
  return consumed == 0 ? 0 : start + consumed;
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
