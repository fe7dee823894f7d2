// Lines of the host's CR LF text. A line ends at a CR LF pair, which is not
// part of it; a CR not followed by LF is an ordinary byte of the line, and an
// LF not preceded by CR is dropped. Every routine takes the bytes as they
// are and knows nothing of double-byte characters.
#pragma once

#include "common/input.h"
#include "output/output.h"

#include <cstddef>

namespace zudezuv {

// Reads the next line of `reader` into `dest` (`capacity` bytes, at least 1)
// and NUL-terminates it; returns the number of bytes stored. Returns 0 both
// for an empty line and at the end of the file. A line longer than
// `capacity` - 1 bytes keeps its first `capacity` - 1 bytes and the rest of
// it is skipped, so the next call starts after its CR LF.
std::size_t read_text_line(char* dest, std::size_t capacity, Reader& reader);

// Writes the lines of `block` (`length` bytes) one after the other from
// its start, each up to its first NUL and followed by "\n", without copying
// them out: a line ends at a CR LF pair; a CR not followed by LF is an
// ordinary byte of its line, an LF not preceded by CR is dropped, and a CR
// that is the block's very last byte is dropped too. A run of whole lines
// with neither a NUL nor a lone LF in it goes out as it is, through
// put_crlf_text.
void put_text_lines(Output& out, const unsigned char* block, std::size_t length);

// Copies the NUL-terminated `src` to `dest` with the ASCII letters a to z
// upper-cased; every other byte is copied unchanged. `dest` may be `src`.
void upper_copy(char* dest, const char* src);

} // namespace zudezuv
