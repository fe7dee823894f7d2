// Runs one program, its standard output to /dev/null and in a fixed address
// layout, and prints its peak resident memory in KiB, to the page:
//   peak_memory [--reads-under DIR] PROGRAM [ARGUMENT...]
// With --reads-under, also the bytes that it read from the files below DIR
// (read, pread64, readv, preadv and preadv2 on a descriptor of such a
// file, as strace would show them) and the number of those reads, on the
// same line: "KIB BYTES READS".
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
#include <string>
#include <sys/personality.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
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

// Whether descriptor `fd` of process `pid` is a file below `dir` (which
// ends with '/').
bool reads_below(pid_t pid, long fd, const std::string& dir) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/%d/fd/%ld", static_cast<int>(pid), fd);
  char target[4096];
  const ssize_t n = ::readlink(link, target, sizeof target);
  return n > 0 && static_cast<std::size_t>(n) >= dir.size() &&
         std::string(target, static_cast<std::size_t>(n)).compare(0, dir.size(), dir) == 0;
}

bool is_read(std::uint64_t nr) {
  return nr == SYS_read || nr == SYS_pread64 || nr == SYS_readv || nr == SYS_preadv ||
         nr == SYS_preadv2;
}

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "peak_memory: %s: %s\n", what, std::strerror(errno));
  std::exit(1);
}

} // namespace

int main(int argc, char** argv) {
  std::string reads_dir; // counted when not empty
  if (argc > 2 && std::strcmp(argv[1], "--reads-under") == 0) {
    char resolved[4096];
    if (::realpath(argv[2], resolved) == nullptr)
      fail(argv[2]);
    reads_dir = std::string(resolved) + "/";
    argc -= 2;
    argv += 2;
  }
  if (argc < 2) {
    std::fprintf(stderr, "usage: peak_memory [--reads-under DIR] PROGRAM [ARGUMENT...]\n");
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
  unsigned long long bytes_read = 0, reads = 0;
  bool counting = false; // the system call now under way is a read of a file below reads_dir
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
      __ptrace_syscall_info info{};
      if (!reads_dir.empty() && stop == (SIGTRAP | 0x80) &&
          ::ptrace(PTRACE_GET_SYSCALL_INFO, child, sizeof info, &info) > 0) {
        if (info.op == PTRACE_SYSCALL_INFO_ENTRY) {
          counting = started && is_read(info.entry.nr) &&
                     reads_below(child, static_cast<long>(info.entry.args[0]), reads_dir);
        } else if (info.op == PTRACE_SYSCALL_INFO_EXIT && counting) {
          if (!info.exit.is_error)
            bytes_read += static_cast<unsigned long long>(info.exit.rval);
          ++reads;
          counting = false;
        }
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
  if (reads_dir.empty())
    std::printf("%ld\n", peak);
  else
    std::printf("%ld %llu %llu\n", peak, bytes_read, reads);
  return 0;
}
