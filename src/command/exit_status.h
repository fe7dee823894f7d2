// The exit statuses of every program of the project. A failure of the
// system (a write error, memory running out) wins over a data file not read
// whole; a signal that ends a run wins over both.
#pragma once

namespace zudezuv {

inline constexpr int exit_ok = 0;
inline constexpr int exit_system_failed = 1;    // output not whole: a write error, memory, a child
inline constexpr int exit_usage = 2;            // a mistake on the command line; nothing was done
inline constexpr int exit_input_incomplete = 3; // a data file not opened, or not read to its end

// A run ended by signal `signal` (SIGINT, SIGTERM, SIGHUP), as a shell
// reports a command it killed.
inline constexpr int exit_interrupted(int signal) {
  return 128 + signal;
}

// The worse of two statuses, for a run made of many.
inline constexpr int worse_status(int a, int b) {
  const auto rank = [](int status) {
    return status == exit_input_incomplete ? 1 : status == exit_ok ? 0 : 2 + status;
  };
  return rank(a) >= rank(b) ? a : b;
}

} // namespace zudezuv
