// The main of every program of the project that takes the switch words:
// standard output and error set up, the command line run, and every
// failure of the system ended with one message and status 1.
#pragma once

#include "command/dispatch.h"

namespace zudezuv {

// Runs `program` over the command line (`argc` words of `argv`) with its
// output on standard output, and returns the process's exit status: that of
// run_command, or exit_system_failed when standard output could not be
// written ("PROGRAM: write error: REASON", nothing when the reader went
// away) or the system failed the program on the way ("PROGRAM: out of
// memory", or the reason the standard library gave), after what was
// written is flushed.
int program_main(int argc, char** argv, const EntryPoints& program);

} // namespace zudezuv
