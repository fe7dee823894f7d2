#include "command/program_main.h"

#include "common/diagnostics.h"
#include "output/output.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <string_view>
#include <unistd.h>

namespace zudezuv {
namespace {

Output standard_output; // static: its buffer is too large for the stack
Output standard_error;  // the messages, each written at once

// Flushes what the program wrote before it failed, then names the failure.
// Allocates nothing: memory may be what ran out.
int system_failed(std::string_view reason) {
  try {
    finish(standard_output);
  } catch (...) {
    // What cannot be written now stays unwritten; the failure is said below.
  }
  report(reason);
  return exit_system_failed;
}

// Called by operator new when memory runs out. It ends the program here
// rather than have std::bad_alloc thrown: throwing needs memory too, which
// the C++ runtime sets aside at start-up only when there was enough.
[[noreturn]] void out_of_memory() {
  std::_Exit(system_failed("out of memory"));
}

} // namespace

int program_main(int argc, char** argv, const EntryPoints& program) {
  // A reader that closes the pipe early ends the program quietly, even when
  // the parent left SIGPIPE ignored.
  std::signal(SIGPIPE, SIG_DFL);
  attach_fd(standard_output, STDOUT_FILENO, program.line_ends);
  attach_fd(standard_error, STDERR_FILENO, LineEnds::lf);
  Diagnostics& diagnostics = run_diagnostics();
  diagnostics.program = program.program;
  diagnostics.messages = &standard_error;
  std::set_new_handler(out_of_memory);
  int status = exit_ok;
  try {
    status = run_command(standard_output, argc, argv, program);
  } catch (const std::bad_alloc&) {
    return system_failed("out of memory");
  } catch (const std::exception& e) {
    return system_failed(e.what());
  }
  if (!finish(standard_output)) {
    if (standard_output.error != EPIPE) {
      char message[160]; // no allocation here either: this is past the catches
      std::snprintf(message, sizeof message, "write error: %s",
                    std::strerror(standard_output.error));
      report(message);
    }
    return exit_system_failed;
  }
  return status;
}

} // namespace zudezuv
