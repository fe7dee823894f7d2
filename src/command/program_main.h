// The main of every program of the project: standard output and error set
// up, the program's run, and every failure of the system ended with one
// message and status 1, in whatever thread it happens.
#pragma once

#include "command/dispatch.h"

#include <string_view>

namespace zudezuv {

// A program as the frame runs it: its name, the line ends of its standard
// output, and its run, which returns the exit status.
struct ProgramFrame {
  std::string_view program;
  LineEnds line_ends = LineEnds::lf;
  int (*run)(Output& out, int argc, char** argv) = nullptr;
};

// Runs `frame.run` over the command line (`argc` words of `argv`) with its
// output on standard output, and returns the process's exit status: that of
// the run, or exit_system_failed when standard output could not be written
// ("PROGRAM: write error: REASON", nothing when the reader went away) or
// the system failed the program on the way ("PROGRAM: out of memory", or
// the reason the standard library gave), after what was written is flushed.
int frame_main(int argc, char** argv, const ProgramFrame& frame);

// Runs the switch words' `program` in the frame (see run_command).
int program_main(int argc, char** argv, const EntryPoints& program);

// Ends the program at once, from any thread, as the frame ends it when the
// system fails it: what must be undone is undone (see below), what the main
// thread has written is flushed when this is the main thread, "PROGRAM:
// REASON" is said, and the status is exit_system_failed. For a failure in
// a thread that the frame's catches do not reach.
[[noreturn]] void fail_program(std::string_view reason);

// What must be undone when the program has to end at once (memory ran out
// in some thread): one action at a time, set while there is something to
// undo (a temporary directory, say) and cleared after. It runs with memory
// gone, and so must not allocate.
void set_emergency_cleanup(void (*cleanup)());

} // namespace zudezuv
