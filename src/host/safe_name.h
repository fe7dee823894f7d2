// Names from the host's files and directories made into names of output
// files, so that no name can reach outside the output directory or be
// taken for another: a plain name (only A-Z a-z 0-9 . _ -, neither "." nor
// "..", at most max_plain bytes) stays as it is; in any other name each
// byte outside that set, and each '.' of "." and "..", becomes %HH, its
// value in two uppercase hex digits. '%' itself is so escaped, so the
// escape is undone by reading each %HH back as its byte. An escaped name
// longer than max_plain bytes is cut there (never inside a %HH) and ends
// with '~' and the first 16 hex digits of the SHA-256 of the whole name,
// which no uncut name holds; such a name is given back only by the
// manifest, which keeps every data set's own name.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zudezuv::host {

inline constexpr std::size_t max_plain = 200;

std::string safe_name(std::string_view raw);

// The name that `safe` was made from; nullopt for a cut name or one that
// safe_name does not make.
std::optional<std::string> unescape_name(std::string_view safe);

} // namespace zudezuv::host
