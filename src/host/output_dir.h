// The output directory of a verb that writes many files: everything is
// written into a temporary directory beside OUT, and renamed into place as
// OUT at the end, so that an export cut short never looks complete. OUT
// must not exist, or be an empty directory. Files are made only through
// the temporary directory's descriptor, with names that hold no '/' and are
// neither "." nor "..", and never through a link.
#pragma once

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

// Checks OUT and makes the temporary directory. Returns an error text, or
// empty.
std::string open_output_dir(OutputDir& dir, std::string_view out);

// Makes directory `name` (one plain name) in the temporary directory.
std::string make_output_subdir(const OutputDir& dir, const std::string& name);

// Creates file `folder`/`name` in the temporary directory for writing (and
// reading back);
// `folder` is one of those made, `name` one safe name. Returns its
// descriptor, or -1 with errno set.
int create_output_file(const OutputDir& dir, const std::string& folder, const std::string& name);

// Renames the temporary directory to OUT (replacing OUT when it is an empty
// directory). Returns an error text, or empty.
std::string commit_output_dir(OutputDir& dir);

// Removes the temporary directory and all it holds.
void discard_output_dir(const std::string& temp_path);

// Whether `out` lies inside `root` (or is it): the verbs only read the host.
bool inside_root(std::string_view out, std::string_view root);

// Ends the run on SIGINT, SIGTERM or SIGHUP with the temporary directory
// removed, so that an interrupted run leaves no trace but OUT as it was,
// until mark_committed. The signals are blocked in every thread and taken
// by one of its own.
void guard_against_interruption(std::string temp_path);
void mark_committed();

// The steps of a verb that writes OUT, each of which says on standard error
// what went wrong, OUT named as typed.

// True, and said, when `out` lies inside `root`: `verb` ("export", "site")
// is what only reads the host.
bool out_inside_root(std::string_view out, std::string_view root, std::string_view verb);

// open_output_dir, then guard_against_interruption: false, and said, when OUT
// cannot be used (a usage mistake).
bool start_output(OutputDir& dir, std::string_view out);

// commit_output_dir, then mark_committed: false, and said (the temporary
// directory removed), when the rename failed.
bool finish_output(OutputDir& dir);

// Says `message` of `path` (OUT's, or one below it) and removes the
// temporary directory: what a verb does before it ends on a write error.
void abandon_output(const OutputDir& dir, std::string_view path, std::string_view message);

} // namespace zudezuv::host
