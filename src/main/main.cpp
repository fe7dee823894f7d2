// zudezuv: lists the note files, file library and talk rooms of the host's
// data files on standard output.
#include "common/diagnostics.h"
#include "main/listings.h"
#include "output/output.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <unistd.h>

namespace {

zudezuv::Output standard_output; // static: its buffer is too large for the stack
zudezuv::Output standard_error;  // the messages on files that could not be opened

} // namespace

int main(int argc, char** argv) {
  // A reader that closes the pipe early ends the tool quietly, even when the
  // parent left SIGPIPE ignored.
  std::signal(SIGPIPE, SIG_DFL);
  zudezuv::attach_fd(standard_output, STDOUT_FILENO);
  zudezuv::attach_fd(standard_error, STDERR_FILENO, zudezuv::LineEnds::lf);
  zudezuv::run_diagnostics().messages = &standard_error;
  zudezuv::run_diagnostics().utf8_messages = zudezuv::locale_is_utf8();
  int status = zudezuv::exit_ok;
  try {
    status = zudezuv::run_command(standard_output, argc, argv, zudezuv::listings);
  } catch (const std::system_error& e) {
    // --utf-8 with a C library that has no converter from code page 932:
    // said before anything is written.
    std::fprintf(stderr, "zudezuv: %s\n", e.what());
    return zudezuv::exit_system_failed;
  }
  if (!zudezuv::finish(standard_output)) {
    if (standard_output.error != EPIPE)
      std::fprintf(stderr, "zudezuv: write error: %s\n", std::strerror(standard_output.error));
    return zudezuv::exit_system_failed;
  }
  return status;
}
