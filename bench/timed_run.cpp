// Runs one program with its standard output sent to a file, and prints on
// its own standard output, as one line, the program's wall-clock time in
// nanoseconds, its peak resident memory in KiB, its exit status (128 + the
// signal that ended it) and its processor time in nanoseconds:
//   timed_run [--fixed-layout] OUTPUT PROGRAM [ARGUMENT...]
//
// A child's peak resident memory (ru_maxrss) counts the memory of the
// process it was forked from, which it keeps until it calls exec. This
// program stays tiny (linked statically, using only the C library) so that
// what it reports is the program's own memory and not the benchmark
// runner's, which forks and execs this one.
//
// --fixed-layout runs the program without address space randomisation:
// where its mappings land decides how many pages the kernel maps around each
// page fault, which moves the peak by a hundred KiB or more from one run to
// the next; without randomisation, runs of one command report the same
// peak. Times are taken with randomisation, as the program is run: one fixed
// layout may be a lucky or an unlucky one for the caches.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/personality.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

long long now_ns() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

} // namespace

int main(int argc, char** argv) {
  const bool fixed_layout = argc > 1 && std::strcmp(argv[1], "--fixed-layout") == 0;
  if (fixed_layout) {
    --argc;
    ++argv;
  }
  if (argc < 3) {
    std::fprintf(stderr, "usage: timed_run [--fixed-layout] OUTPUT PROGRAM [ARGUMENT...]\n");
    return 2;
  }
  int out = ::open(argv[1], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (out < 0) {
    std::fprintf(stderr, "timed_run: %s: %s\n", argv[1], std::strerror(errno));
    return 1;
  }
  const long long start = now_ns();
  pid_t child = ::fork();
  if (child < 0) {
    std::fprintf(stderr, "timed_run: fork: %s\n", std::strerror(errno));
    return 1;
  }
  if (child == 0) {
    if (::dup2(out, STDOUT_FILENO) < 0)
      _exit(126);
    if (fixed_layout)
      ::personality(ADDR_NO_RANDOMIZE);
    ::execv(argv[2], argv + 2);
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  while (::wait4(child, &status, 0, &usage) < 0) {
    if (errno != EINTR) {
      std::fprintf(stderr, "timed_run: wait4: %s\n", std::strerror(errno));
      return 1;
    }
  }
  const long long took = now_ns() - start;
  ::close(out);
  int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  const long long cpu =
      (static_cast<long long>(usage.ru_utime.tv_sec) + usage.ru_stime.tv_sec) * 1'000'000'000 +
      (static_cast<long long>(usage.ru_utime.tv_usec) + usage.ru_stime.tv_usec) * 1'000;
  std::printf("%lld %ld %d %lld\n", took, usage.ru_maxrss, code, cpu);
  return 0;
}
