// The local system's text (command-line words, the paths made of them) is
// taken as UTF-8, and the export must write only valid UTF-8. These check a
// text and replace what is not UTF-8: well-formed sequences are those of
// RFC 3629 (no overlong forms, no surrogates, nothing past U+10FFFF), and
// each maximal part of an ill-formed sequence (the bytes up to the first
// that cannot continue it, or a lone byte that begins none) gives one
// U+FFFD, the usual practice of the Unicode standard.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zudezuv::json {

bool is_valid_utf8(std::string_view text);

// `text` with each maximal part of an ill-formed sequence replaced by
// U+FFFD.
std::string replace_invalid_utf8(std::string_view text);

} // namespace zudezuv::json
