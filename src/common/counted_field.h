// Counted text fields: a count byte followed by that many bytes of text
// inside a fixed-width slot of a record.
#pragma once

#include "common/byte_scan.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

namespace zudezuv {

// A counted field of a slot of `Slot` bytes copied out of its record (see
// owned_text), followed by a NUL and with every byte of the slot set:
// the `stored` bytes, then NULs. text() is what a %s conversion of it
// prints.
template <std::size_t Slot>
struct CountedText {
  static constexpr std::size_t slot = Slot;

  char bytes[Slot + 1];
  std::size_t stored;
  std::uint8_t count; // the count byte as the record holds it, which may exceed the slot

  std::string_view text() const { return {bytes, find_nul_in_slot<Slot>(bytes, stored)}; }
};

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
  std::uint8_t count; // the count byte as the record holds it, which may exceed the slot

  std::string_view text() const { return {bytes, find_nul_in_slot<Slot>(bytes, stored)}; }
};

// The field copied out of its record, for a value that outlives it. It is
// copied in the pieces that find_nul_or_lf_in_slot reads (byte_scan.h),
// with the bytes past the count cleared as they are copied, so that printing
// it straight after does not wait on the copy.
template <std::size_t Slot>
CountedText<Slot> owned_text(const CountedSlot<Slot>& field) {
  CountedText<Slot> text;
  copy_slot<Slot>(text.bytes, reinterpret_cast<const unsigned char*>(field.bytes), field.stored);
  text.stored = field.stored;
  text.count = field.count;
  return text;
}

} // namespace zudezuv
