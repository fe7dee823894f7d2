// The descriptions of a file library: FILER.CMP is a plain byte store, and
// each entry's description is the description_length bytes that begin at
// its description_offset. A description of any length is handed out in
// pieces through one fixed buffer, so memory does not grow with it.
#pragma once

#include "common/read_window.h"
#include "library/library_entry.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace zudezuv {

// FILER.CMP through a window (see ReadWindow), kept between entries:
// descriptions usually lie side by side, and one read then serves many
// entries.
using DescriptionStore = ReadWindow<64 * 1024>;

// Hands the description of `entry` to `take` piece by piece, in order. It
// stops at the first byte that FILER.CMP does not hold, so a short or
// missing file gives a shorter description (never bytes from elsewhere),
// and it stops when `take` returns false.
template <typename Take>
void read_library_description(DescriptionStore& store, const LibraryEntry& entry, Take&& take) {
  // 64-bit: an offset near 4 GiB plus a length runs past 32 bits.
  std::uint64_t offset = entry.description_offset;
  std::uint64_t left = entry.description_length;
  while (left > 0) {
    const std::size_t wanted = left < DescriptionStore::capacity ? static_cast<std::size_t>(left)
                                                                 : DescriptionStore::capacity;
    const std::span<const unsigned char> piece = read_window(store, offset, wanted);
    if (piece.empty() || !take(piece))
      return;
    offset += piece.size();
    left -= piece.size();
  }
}

} // namespace zudezuv
