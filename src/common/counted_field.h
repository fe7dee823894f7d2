// Counted text fields: a count byte followed by that many bytes of text
// inside a fixed-width slot of a record.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace zudezuv {

// Copies the field whose count byte is at `offset` of `record` into `dest`
// and NUL-terminates it; returns the number of bytes copied. The count is
// taken as at most `slot` bytes, and nothing past the end of `record` is
// read, so `dest` needs room for `slot` + 1 bytes. Bytes are copied as they
// are, NUL bytes included; the text as printed ends at the first NUL.
std::size_t copy_counted_field(char* dest, std::span<const unsigned char> record,
                               std::size_t offset, std::size_t slot);

// A decoded counted field of a slot of `Slot` bytes. `stored` counts the
// bytes copied; text() is what a %s conversion of it prints.
template <std::size_t Slot>
struct CountedText {
  char bytes[Slot + 1];
  std::size_t stored;

  std::string_view text() const {
    std::string_view all(bytes, stored);
    return all.substr(0, all.find('\0'));
  }
};

template <std::size_t Slot>
CountedText<Slot> decode_counted(std::span<const unsigned char> record, std::size_t offset) {
  CountedText<Slot> field;
  field.stored = copy_counted_field(field.bytes, record, offset, Slot);
  return field;
}

} // namespace zudezuv
