// The command line: the usage text, or one viewer chosen by the switch word.
#pragma once

#include "common/output.h"

namespace zudezuv {

// Exit statuses of the tool.
inline constexpr int exit_ok = 0;
inline constexpr int exit_write_error = 1;
inline constexpr int exit_unknown_switch = 2;

// Runs the command line `argv` (`argc` words, the program's own path first)
// with its output going to `out`. Returns exit_ok after the usage text or a
// listing, and exit_unknown_switch, having printed nothing, when the first
// word is no switch. Write failures are left in `out` for the caller.
int run_command(Output& out, int argc, const char* const* argv);

} // namespace zudezuv
