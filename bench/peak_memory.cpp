// Runs one program, its standard output to /dev/null and in a fixed address
// layout, and prints its peak resident memory in KiB, to the page:
//   peak_memory PROGRAM [ARGUMENT...]
//
// ru_maxrss moves in steps of 128 KiB on these kernels (each processor
// counts a process's resident pages and hands them on in batches of 32), too
// coarse for a limit of 64 KiB on growth. The kernel's exact count is what
// /proc/PID/status shows as VmRSS. Resident memory grows only by touching
// pages, between system calls, and shrinks only through system calls
// (munmap, brk and the like) and at the end; so the program is traced, and
// the highest VmRSS seen at each system call it makes and at its exit is its
// exact peak.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/personality.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// VmRSS of the status file open at `fd`, in KiB; -1 when it cannot be read.
long resident_kib(int fd) {
  char text[4096];
  ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
  if (n <= 0)
    return -1;
  text[n] = '\0';
  const char* line = std::strstr(text, "\nVmRSS:");
  return line == nullptr ? -1 : std::strtol(line + 7, nullptr, 10);
}

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "peak_memory: %s: %s\n", what, std::strerror(errno));
  std::exit(1);
}

} // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: peak_memory PROGRAM [ARGUMENT...]\n");
    return 2;
  }
  const pid_t child = ::fork();
  if (child < 0)
    fail("fork");
  if (child == 0) {
    int null_fd = ::open("/dev/null", O_WRONLY);
    if (null_fd < 0 || ::dup2(null_fd, STDOUT_FILENO) < 0)
      _exit(126);
    ::personality(ADDR_NO_RANDOMIZE);
    ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
    ::raise(SIGSTOP);
    ::execv(argv[1], argv + 1);
    _exit(127);
  }
  int status = 0;
  if (::waitpid(child, &status, 0) < 0 || !WIFSTOPPED(status))
    fail("waiting for the program to start");
  if (::ptrace(PTRACE_SETOPTIONS, child, nullptr,
               PTRACE_O_TRACESYSGOOD | PTRACE_O_TRACEEXEC | PTRACE_O_TRACEEXIT |
                   PTRACE_O_EXITKILL) != 0)
    fail("ptrace");
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/status", static_cast<int>(child));
  const int status_fd = ::open(path, O_RDONLY);
  if (status_fd < 0)
    fail(path);

  bool started = false; // the program itself runs: its exec is done
  long peak = 0;
  int signal_to_pass = 0;
  for (;;) {
    if (::ptrace(PTRACE_SYSCALL, child, nullptr, signal_to_pass) != 0)
      fail("ptrace");
    signal_to_pass = 0;
    if (::waitpid(child, &status, 0) < 0)
      fail("waitpid");
    if (WIFEXITED(status) || WIFSIGNALED(status))
      break;
    const int event = status >> 16;
    const int stop = WSTOPSIG(status);
    if (event == PTRACE_EVENT_EXEC) {
      started = true;
    } else if (stop == (SIGTRAP | 0x80) || event == PTRACE_EVENT_EXIT) {
      if (started) {
        const long now = resident_kib(status_fd);
        if (now > peak)
          peak = now;
      }
    } else if (event == 0) {
      signal_to_pass = stop; // a signal of the program's own
    }
  }
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  if (code != 0) {
    std::fprintf(stderr, "peak_memory: %s exited with status %d\n", argv[1], code);
    return 1;
  }
  std::printf("%ld\n", peak);
  return 0;
}
