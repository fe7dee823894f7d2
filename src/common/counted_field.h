// Counted text fields: a count byte followed by that many bytes of text
// inside a fixed-width slot of a record.
#pragma once

#include "common/byte_scan.h"

#include <cstddef>
#include <cstring>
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

// copy_counted_field for a slot of `Slot` bytes known when compiling, into
// `dest` of Slot + 1 bytes, every one of which it sets: the counted bytes,
// then NULs to the end, so the field reads the same as with
// copy_counted_field. When the whole slot lies inside the record it is
// copied in the pieces that find_nul_or_lf_in_slot reads (byte_scan.h), with
// the bytes past the count cleared as they are copied, so that printing the
// field straight after decoding it does not wait on the copy.
template <std::size_t Slot>
std::size_t copy_counted_slot(char* dest, std::span<const unsigned char> record,
                              std::size_t offset) {
  if (offset < record.size() && record.size() - offset - 1 >= Slot) {
    const std::size_t n = record[offset] < Slot ? record[offset] : Slot;
    copy_slot<Slot>(dest, record.data() + offset + 1, n);
    return n;
  }
  const std::size_t n = copy_counted_field(dest, record, offset, Slot);
  std::memset(dest + n + 1, 0, Slot - n);
  return n;
}

// A decoded counted field of a slot of `Slot` bytes. `stored` counts the
// bytes copied; text() is what a %s conversion of it prints.
template <std::size_t Slot>
struct CountedText {
  static constexpr std::size_t slot = Slot;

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
  field.stored = copy_counted_slot<Slot>(field.bytes, record, offset);
  return field;
}

// A counted field read where it lies, with nothing copied: the `Slot`
// bytes after its count byte and the count, capped at the slot. It is valid
// for as long as the record's bytes are (for a record in a Reader's buffer,
// until the reader is used again); a value that must outlive its record is
// a CountedText. text() is what a %s conversion of it prints.
template <std::size_t Slot>
struct CountedSlot {
  static constexpr std::size_t slot = Slot;

  const char* bytes;  // the slot: Slot bytes, not NUL-terminated
  std::size_t stored; // the count, at most Slot

  std::string_view text() const {
    std::string_view all(bytes, stored);
    return all.substr(0, all.find('\0'));
  }
};

// The field copied out of its record, for a value that outlives it.
template <std::size_t Slot>
CountedText<Slot> owned_text(const CountedSlot<Slot>& field) {
  CountedText<Slot> text;
  copy_slot<Slot>(text.bytes, reinterpret_cast<const unsigned char*>(field.bytes), field.stored);
  text.stored = field.stored;
  return text;
}

// The field whose count byte is at `At` of `record`; the slot must lie
// inside the record, which is checked when compiling.
template <std::size_t At, std::size_t Slot, std::size_t Extent>
CountedSlot<Slot> counted_slot(std::span<const unsigned char, Extent> record) {
  static_assert(Extent != std::dynamic_extent && At + 1 + Slot <= Extent,
                "the slot lies inside the record");
  const std::size_t count = record[At];
  return {reinterpret_cast<const char*>(record.data() + At + 1), count < Slot ? count : Slot};
}

} // namespace zudezuv
