// The 6-byte entry of the base-note table (.BAS): one per base note, in the
// order the base notes are listed.
#pragma once

#include "common/record_layout.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace zudezuv {

namespace base_note_entry {
inline constexpr std::size_t size = 6;
inline constexpr layout::Signed16<0> base_record; // bytes 2 to 5 are not used
} // namespace base_note_entry

struct BaseNoteEntry {
  std::int16_t base_record; // record number of the base note in the note index
};

inline BaseNoteEntry
decode_base_note_entry(std::span<const unsigned char, base_note_entry::size> bytes) {
  return {read(bytes, base_note_entry::base_record)};
}

} // namespace zudezuv
