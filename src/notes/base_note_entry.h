// The 6-byte entry of the base-note table (.BAS): one per base note, in the
// order the base notes are listed.
#pragma once

#include "common/record_layout.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace zudezuv {

namespace base_note_entry {
inline constexpr std::size_t size = 6;
inline constexpr layout::Signed16<0> base_record;
inline constexpr layout::Bytes<2, 4> other_bytes; // not used by the host's listings
} // namespace base_note_entry

struct BaseNoteEntry {
  std::int16_t base_record; // record number of the base note in the note index
  std::array<unsigned char, base_note_entry::other_bytes.width> other_bytes; // as stored
};

inline BaseNoteEntry
decode_base_note_entry(std::span<const unsigned char, base_note_entry::size> bytes) {
  BaseNoteEntry entry{read(bytes, base_note_entry::base_record), {}};
  const auto other = read(bytes, base_note_entry::other_bytes);
  std::copy(other.begin(), other.end(), entry.other_bytes.begin());
  return entry;
}

} // namespace zudezuv
