#include "host/interruption.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <sys/wait.h>
#include <unistd.h>

namespace zudezuv::host {
namespace {

std::atomic<int> caught{0};

static_assert(std::atomic<int>::is_always_lock_free, "the handler may only store");

extern "C" void note_signal(int signal) {
  int none = 0;
  caught.compare_exchange_strong(none, signal);
}

void sleep_milliseconds(long milliseconds) {
  timespec pause{0, milliseconds * 1'000'000};
  ::nanosleep(&pause, nullptr);
}

// Waits up to `milliseconds` for `pid`; true once it has ended.
bool reaped(pid_t pid, int& status, long milliseconds) {
  for (long waited = 0;; waited += 20) {
    const pid_t got = ::waitpid(pid, &status, WNOHANG);
    if (got == pid || (got < 0 && errno != EINTR))
      return true;
    if (waited >= milliseconds)
      return false;
    sleep_milliseconds(20);
  }
}

} // namespace

void catch_interruptions() {
  struct sigaction action {};
  action.sa_handler = note_signal;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGINT, SIGTERM, SIGHUP})
    ::sigaction(signal, &action, nullptr);
}

bool interrupted() {
  return caught.load(std::memory_order_relaxed) != 0;
}

int interruption_signal() {
  return caught.load(std::memory_order_relaxed);
}

int wait_for_child(pid_t pid) {
  int status = 0;
  while (!interrupted()) {
    if (reaped(pid, status, 100))
      return status;
  }
  // The child's group: a program started through a wrapper (npm's) runs
  // the real one as a child of its own.
  ::kill(-pid, SIGTERM);
  if (!reaped(pid, status, 3000)) {
    ::kill(-pid, SIGKILL);
    reaped(pid, status, 60'000);
  }
  // What is left of the group once its leader is gone.
  ::kill(-pid, SIGKILL);
  return -1;
}

} // namespace zudezuv::host
