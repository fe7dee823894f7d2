// Lines of the host's CR LF text. A line ends at a CR LF pair, which is not
// part of it; a CR not followed by LF is an ordinary byte of the line, and an
// LF not preceded by CR is dropped. Every routine takes the bytes as they
// are and knows nothing of double-byte characters.
#pragma once

#include "common/input.h"
#include "common/output.h"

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

// Writes the lines of `block` (`length` bytes), as next_text_line takes
// them one after the other from its start, each followed by "\n" and each
// up to its first NUL: what a loop of next_text_line (with room for any
// line) and "%s\n" writes, without copying the lines out. To a CR LF
// output, a run of whole lines with neither a NUL nor a lone LF in it is
// its own printed form (each CR LF pair being the line end the output
// would write), and goes out as it is.
void put_text_lines(Output& out, const unsigned char* block, std::size_t length);

// Copies the NUL-terminated `src` to `dest` with the ASCII letters a to z
// upper-cased; every other byte is copied unchanged. `dest` may be `src`.
void upper_copy(char* dest, const char* src);

} // namespace zudezuv
