// Runs the built zudezuv as a separate process and captures what it does.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace zudezuv::e2e {

struct ToolRun {
  std::string out; // every byte written to standard output
  std::string err; // every byte written to standard error
  int status = -1; // exit status, or 128 + the signal that ended it
};

struct RunOptions {
  std::string cwd{};                  // working directory; empty: the test's own
  std::string stdout_path{};          // when set, standard output goes to this file instead
  bool close_stdout_early = false;    // read one byte of standard output, then close the pipe
  std::size_t close_stdout_after = 0; // when not 0: close the pipe once this many bytes are read
  std::vector<std::string> env{};     // NAME=VALUE: set for the program, beside the test's own
  std::size_t address_space = 0;      // when not 0: the program's limit of address space, in bytes
};

// Runs `program` (the path of a built tool) with `args` after its name.
ToolRun run_program(const std::string& program, const std::vector<std::string>& args,
                    const RunOptions& options = {});

// Runs the built zudezuv with `args`.
ToolRun run_zudezuv(const std::vector<std::string>& args, const RunOptions& options = {});

// Runs the built zudezuv-json with `args`.
ToolRun run_zudezuv_json(const std::vector<std::string>& args, const RunOptions& options = {});

// What `program` writes on standard error for data files that are not
// there: one line for each of `paths`, in order.
std::string not_found(const std::vector<std::string>& paths,
                      const std::string& program = "zudezuv");

} // namespace zudezuv::e2e
