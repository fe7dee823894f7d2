/*
 * Runs a built program in a child process and hands back its standard output, standard error and
 * status. The child sets up its directory, environment, memory limit and streams between fork and
 * exec. The parent reads both pipes until it has closed them, and only then waits for the child.
 * The wrappers for the two tools differ only in the binary they pass down this one path.
 */
#include "e2e/run_tool.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zudezuv::e2e {
namespace {

// Does one read. End of file or a real error closes `fd` and sets it to -1, which drops it from
// the caller's loop; an interrupted read leaves it open for the next round.
void drain(int& fd, std::string& into) {
  char chunk[65536];
  ssize_t n = ::read(fd, chunk, sizeof chunk);
  if (n > 0) {
    into.append(chunk, static_cast<std::size_t>(n));
  } else if (n == 0 || errno != EINTR) {
    ::close(fd);
    fd = -1;
  }
}

} // namespace

ToolRun run_program(const std::string& program, const std::vector<std::string>& args,
                    const RunOptions& options) {
  int out_pipe[2];
  int err_pipe[2];
  // Close-on-exec, so that the program holds no end of its pipes but the
  // two it writes to: a reader that closes early then really ends the pipe.
  if (::pipe2(out_pipe, O_CLOEXEC) != 0 || ::pipe2(err_pipe, O_CLOEXEC) != 0)
    throw std::runtime_error("pipe failed");
  pid_t pid = ::fork();
  if (pid < 0)
    throw std::runtime_error("fork failed");
  if (pid == 0) {
    // From here on a relative `program` is looked up in `cwd` too.
    if (!options.cwd.empty() && ::chdir(options.cwd.c_str()) != 0)
      ::_exit(126);
    for (const std::string& setting : options.env)
      ::putenv(const_cast<char*>(setting.c_str()));
    if (options.address_space != 0) {
      const rlimit limit{options.address_space, options.address_space};
      if (::setrlimit(RLIMIT_AS, &limit) != 0)
        ::_exit(126);
    }
    // With a file in place of the pipe, the pipe loses its last writer at exec, so `run.out` stays
    // empty.
    int out_fd = out_pipe[1];
    if (!options.stdout_path.empty())
      out_fd = ::open(options.stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ::dup2(out_fd, STDOUT_FILENO);
    ::dup2(err_pipe[1], STDERR_FILENO);
    int null_fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ::dup2(null_fd, STDIN_FILENO);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& arg : args)
      argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);
  ToolRun run;
  int fds[2] = {out_pipe[0], err_pipe[0]};
  // Both pipes are watched at once, or the program could block on a full one while the parent
  // waits on the other. poll skips a descriptor of -1.
  while (fds[0] >= 0 || fds[1] >= 0) {
    pollfd polls[2] = {{fds[0], POLLIN, 0}, {fds[1], POLLIN, 0}};
    if (::poll(polls, 2, -1) < 0 && errno != EINTR)
      break;
    if (fds[0] >= 0 && polls[0].revents != 0) {
      drain(fds[0], run.out);
      // Tested after a whole chunk, so `run.out` may hold more than the limit asks.
      bool enough = options.close_stdout_early ? !run.out.empty()
                                               : options.close_stdout_after > 0 &&
                                                     run.out.size() >= options.close_stdout_after;
      if (enough && fds[0] >= 0) {
        ::close(fds[0]);
        fds[0] = -1;
      }
    }
    if (fds[1] >= 0 && polls[1].revents != 0)
      drain(fds[1], run.err);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A program ended by signal 9 gives 128 + 9 = 137.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

std::string not_found(const std::vector<std::string>& paths, const std::string& program) {
  std::string lines;
  for (const std::string& path : paths)
    lines += program + ": " + path + ": No such file or directory\n";
  return lines;
}

ToolRun run_zudezuv(const std::vector<std::string>& args, const RunOptions& options) {
  return run_program(ZUDEZUV_BINARY, args, options);
}

ToolRun run_zudezuv_json(const std::vector<std::string>& args, const RunOptions& options) {
  return run_program(ZUDEZUV_JSON_BINARY, args, options);
}

} // namespace zudezuv::e2e
