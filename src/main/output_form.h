// zudezuv's output forms: the exact bytes, or UTF-8 for a person at a
// terminal.
#pragma once

#include "command/dispatch.h"
#include "output/output.h"

namespace zudezuv {

// True when the output at `fd` is a terminal and the locale of the
// environment (LC_ALL, LC_CTYPE, LANG) has the character set UTF-8.
bool is_utf8_terminal(int fd);

// Puts `out` in UTF-8 form for OutputForm::utf8, and for automatic when it
// writes to a UTF-8 terminal; leaves it exact otherwise. Throws
// std::bad_alloc when memory is lacking for the UTF-8 form.
void set_output_form(Output& out, OutputForm form);

} // namespace zudezuv
