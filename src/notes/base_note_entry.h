// The 6-byte entry of the base-note table (.BAS): one per base note, in the
// order the base notes are listed.
#pragma once

#include "common/bytes.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace zudezuv {

namespace base_note_entry {
inline constexpr std::size_t size = 6;
inline constexpr std::size_t base_record = 0; // signed 16-bit; bytes 2 to 5 are not used
} // namespace base_note_entry

struct BaseNoteEntry {
  std::int16_t base_record; // record number of the base note in the note index
};

inline BaseNoteEntry
decode_base_note_entry(std::span<const unsigned char, base_note_entry::size> bytes) {
  return {le16_signed(bytes.data() + base_note_entry::base_record)};
}

} // namespace zudezuv
