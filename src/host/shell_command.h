// Command lines that a person can paste: a data set's switch words after
// the program's name, each quoted as the shell needs.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zudezuv::host {

// `words` after `program` as a shell command line that gives exactly those
// words: plain words as they are, others in single quotes, and a word with
// a control byte or a byte of 0x80 or over as $'...' with \xHH escapes, so
// that the line is ASCII and can be pasted.
std::string shell_command(std::string_view program, const std::vector<std::string>& words);

} // namespace zudezuv::host
