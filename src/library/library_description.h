// The descriptions of a file library: FILER.CMP is a plain byte store, and
// each entry's description is the description_length bytes that begin at
// its description_offset. A description of any length is handed out in
// pieces through one fixed buffer, so memory does not grow with it.
#pragma once

#include "common/input.h"
#include "library/library_entry.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace zudezuv {

// FILER.CMP and a window on it: buffer holds the window_length bytes of the
// file that begin at window_offset. The window is kept between entries,
// because descriptions usually lie side by side and one read then serves
// many entries.
struct DescriptionStore {
  static constexpr std::size_t capacity = 64 * 1024;

  InputFile file;
  std::uint64_t window_offset = 0;
  std::size_t window_length = 0;
  bool window_at_end = false;  // the file ends where the window ends
  std::uint64_t last_fill = 0; // the offset asked for when the window was last filled
  unsigned char buffer[capacity];
};

void open_descriptions(DescriptionStore& store, const std::string& path);

// The bytes of the file from `offset` on, at most `length` of them and at
// least one, as far as the window can hold them; empty when the file holds
// no byte at `offset` (it is missing, or ends at or before `offset`), or
// when `length` is 0. The piece stays valid until the next call.
std::span<const unsigned char> description_piece(DescriptionStore& store, std::uint64_t offset,
                                                 std::uint64_t length);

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
    std::span<const unsigned char> piece = description_piece(store, offset, left);
    if (piece.empty() || !take(piece))
      return;
    offset += piece.size();
    left -= piece.size();
  }
}

} // namespace zudezuv
