// printf-style conversions written straight into an Output. Each listing
// line is built from these, so the widths, fills and signedness of its
// format string are kept exactly while no format string is parsed at run
// time. The conversion each call stands for is given beside it.
#pragma once

#include "common/output.h"

#include <cstdint>
#include <string_view>

namespace zudezuv {

enum class Pad {
  right, // %Nd, %Ns: spaces before
  left,  // %-Nd, %-Ns: spaces after
  zero,  // %0Nd: zeros after the sign
};

// %d with a width: the decimal value, padded to `width` columns as `pad` says.
void put_int(Output& out, std::int64_t value, int width = 0, Pad pad = Pad::right);

// %u with a width.
void put_uint(Output& out, std::uint64_t value, int width = 0, Pad pad = Pad::right);

// %s with a width: `text` padded with spaces to `width` columns (Pad::zero
// is taken as Pad::right, as printf does for %s). A longer text is written
// whole. Callers pass the text up to its NUL, as %s would read it.
void put_text(Output& out, std::string_view text, int width, Pad pad = Pad::right);

// Writes `n` spaces.
void put_spaces(Output& out, int n);

// The text of a NUL-terminated buffer of `capacity` bytes, as %s reads it.
std::string_view c_text(const char* buffer, std::size_t capacity);

} // namespace zudezuv
