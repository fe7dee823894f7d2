#include "command/program_main.h"

#include "common/diagnostics.h"
#include "output/output.h"

#include <algorithm>
#include <atomic>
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

std::string_view frame_program = "zudezuv";
std::atomic<void (*)()> emergency_cleanup{nullptr};

// Writes "PROGRAM: text" straight to standard error, allocating nothing,
// from any thread.
void write_failure(std::string_view text) {
  char line[256];
  const int length =
      std::snprintf(line, sizeof line, "%.*s: %.*s\n", static_cast<int>(frame_program.size()),
                    frame_program.data(), static_cast<int>(text.size()), text.data());
  if (length > 0) [[maybe_unused]]
    auto ignored = ::write(STDERR_FILENO, line, std::min<std::size_t>(length, sizeof line - 1));
}

// Flushes what the program wrote before it failed, then names the failure.
// Allocates nothing: memory may be what ran out.
int system_failed(std::string_view reason) {
  // One thread ends the program: another that fails meanwhile waits for it,
  // so that the program does not end half way through the cleaning up.
  static std::atomic<bool> ending{false};
  if (ending.exchange(true)) {
    for (;;)
      ::pause();
  }
  if (void (*cleanup)() = emergency_cleanup.exchange(nullptr))
    cleanup();
  // Only the main thread writes standard output; from another, what is
  // buffered stays unwritten rather than be written beside it.
  if (::gettid() == ::getpid()) {
    try {
      finish(standard_output);
    } catch (...) {
      // What cannot be written now stays unwritten; the failure is said below.
    }
  }
  write_failure(reason);
  return exit_system_failed;
}

// Called by operator new when memory runs out, in any thread. It ends the
// program here rather than have std::bad_alloc thrown: throwing needs
// memory too, which the C++ runtime sets aside at start-up only when there
// was enough.
[[noreturn]] void out_of_memory() {
  std::_Exit(system_failed("out of memory"));
}

const EntryPoints* switch_program = nullptr; // the program program_main runs

int run_switch_words(Output& out, int argc, char** argv) {
  return run_command(out, argc, argv, *switch_program);
}

} // namespace

void fail_program(std::string_view reason) {
  std::_Exit(system_failed(reason));
}

void set_emergency_cleanup(void (*cleanup)()) {
  emergency_cleanup.store(cleanup);
}

int frame_main(int argc, char** argv, const ProgramFrame& frame) {
  // A reader that closes the pipe early ends the program quietly, even when
  // the parent left SIGPIPE ignored.
  std::signal(SIGPIPE, SIG_DFL);
  frame_program = frame.program;
  attach_fd(standard_output, STDOUT_FILENO, frame.line_ends);
  attach_fd(standard_error, STDERR_FILENO, LineEnds::lf);
  begin_run(frame.program);
  run_diagnostics().messages = &standard_error;
  std::set_new_handler(out_of_memory);
  int status = exit_ok;
  try {
    status = frame.run(standard_output, argc, argv);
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

int program_main(int argc, char** argv, const EntryPoints& program) {
  switch_program = &program;
  return frame_main(argc, argv, {program.program, program.line_ends, run_switch_words});
}

} // namespace zudezuv
