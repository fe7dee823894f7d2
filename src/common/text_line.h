// Lines of the host's CR LF text. A line ends at a CR LF pair, which is not
// part of it; a CR not followed by LF is an ordinary byte of the line, and an
// LF not preceded by CR is dropped. Every routine works byte by byte and
// knows nothing of double-byte characters.
#pragma once

#include "common/input.h"

#include <cstddef>
#include <cstdint>

namespace zudezuv {

// Reads the next line of `reader` into `dest` (`capacity` bytes, at least 1)
// and NUL-terminates it; returns the number of bytes stored. Returns 0 both
// for an empty line and at the end of the file. A line longer than
// `capacity` - 1 bytes keeps its first `capacity` - 1 bytes and the rest of
// it is skipped, so the next call starts after its CR LF.
std::size_t read_text_line(char* dest, std::size_t capacity, Reader& reader);

// Takes the line that begins at `start` of `block` (whose data ends at
// `end`) into `dest` (`capacity` bytes, at least 1) and NUL-terminates it.
// Returns the position after the bytes consumed, the CR LF included, or 0
// when nothing was left. A line longer than `capacity` - 1 bytes keeps its
// first `capacity` - 1 bytes; the rest of it is consumed.
std::int64_t next_text_line(char* dest, std::size_t capacity, const unsigned char* block,
                            std::int64_t start, std::int64_t end);

// Copies the NUL-terminated `src` to `dest` with the ASCII letters a to z
// upper-cased; every other byte is copied unchanged. `dest` may be `src`.
void upper_copy(char* dest, const char* src);

} // namespace zudezuv
