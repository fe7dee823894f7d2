// The output directory of a verb that writes many files: everything is
// written into a temporary directory beside OUT, and renamed into place as
// OUT at the end, so that a run cut short never looks complete. OUT must not
// exist, or be an empty directory, and must not lie inside the host. Files
// are made only through the temporary directory's descriptor, with names
// that hold no '/' and are neither "." nor "..", and never through a link.
#pragma once

#include "common/host_tree.h"

#include <string>
#include <string_view>

namespace zudezuv::host {

struct OutputDir {
  std::string typed;      // OUT as typed, for the messages
  std::string final_path; // OUT as given, without a final '/'
  std::string temp_path;  // beside it: .NAME.incomplete-XXXXXX
  int fd = -1;            // the temporary directory

  OutputDir() = default;
  OutputDir(const OutputDir&) = delete;
  OutputDir& operator=(const OutputDir&) = delete;
  ~OutputDir(); // closes fd; the directory itself is left to commit or discard
};

// Where OUT would lie inside the host: the index in `tree` of ROOT (0) or
// of the directory of the host it would be or lie inside, however either is
// spelt (the places compared on disk, see path_inside_tree); -1 when
// outside.
int out_inside_host(std::string_view out, const HostTree& tree);

// Checks OUT and makes the temporary directory. Returns an error text, or
// empty; `usage` tells a mistake of the command line (OUT exists and is no
// empty directory) from a failure of the system.
std::string open_output_dir(OutputDir& dir, std::string_view out, bool& usage);

// The same for an OUT that is one file (a database): it must not exist, or
// exist as a file and `replace` be set; its temporary file is made beside
// it, empty, and left closed (fd -1).
std::string open_output_file(OutputDir& dir, std::string_view out, bool replace, bool& usage);

// Renames the temporary file to OUT, over an OUT that exists only when
// `replace` is set. Returns an error text, or empty; `usage` when OUT was
// made meanwhile and is not to be replaced.
std::string commit_output_file(OutputDir& dir, bool replace, bool& usage);

// Makes directory `name` (one plain name) in the temporary directory.
std::string make_output_subdir(const OutputDir& dir, const std::string& name);

// Creates file `folder`/`name` in the temporary directory for writing (and
// reading back); `folder` is one of those made, `name` one safe name.
// Returns its descriptor, or -1 with errno set.
int create_output_file(const OutputDir& dir, const std::string& folder, const std::string& name);

// Renames the temporary directory to OUT (replacing OUT when it is an empty
// directory), once all it holds is on disk. Returns an error text, or
// empty.
std::string commit_output_dir(OutputDir& dir);

// Removes the temporary directory and all it holds, or the temporary file.
void discard_output_dir(const std::string& temp_path);

// Removes the file, or the tree, at `path` without allocating memory: what
// is left to do when memory ran out. Best effort.
void remove_tree_at_once(const char* path);

} // namespace zudezuv::host
