/*
 * Carries one verb from its command line to its exit status. run_verb checks and opens the output,
 * then calls the work's begin, its run for the data sets through run_jobs, and its end, and
 * commits the output last. Once the output is open, its temporary path is also held in a static
 * buffer for emergency cleanup, and every way out must remove or commit the output and drop that
 * guard. Interruption is tested after each stage, ahead of that stage's own result.
 */
#include "host/verb.h"

#include "command/exit_status.h"
#include "command/program_main.h"
#include "common/diagnostics.h"
#include "host/host_options.h"
#include "host/interruption.h"

#include <csignal>
#include <cstring>
#include <string>

namespace zudezuv::host {
namespace {

// The temporary directory that an emergency removes: a copy of its path
// kept where nothing must be allocated to read it.
char emergency_path[4096];

void remove_emergency_path() {
  if (emergency_path[0] != '\0')
    remove_tree_at_once(emergency_path);
}

// Keeps `dir`'s temporary directory for remove_emergency_path, or forgets it.
void guard_output(const OutputDir* dir) {
  // The path must fit with its closing null, so 4095 bytes is the longest that is guarded; a
  // longer one gets no emergency cleanup.
  if (dir != nullptr && dir->temp_path.size() < sizeof emergency_path) {
    // The path is copied before the cleanup is set, and below the cleanup is unset before the path
    // is cleared, so that the cleanup is not in force while the path is being changed here.
    std::memcpy(emergency_path, dir->temp_path.c_str(), dir->temp_path.size() + 1);
    set_emergency_cleanup(remove_emergency_path);
  } else {
    set_emergency_cleanup(nullptr);
    emergency_path[0] = '\0';
  }
}

int jobs_asked(const HostOptions& options) {
  return options.jobs > 0 ? options.jobs : default_jobs();
}

std::string signal_name(int signal) {
  switch (signal) {
  case SIGINT:
    return "SIGINT";
  case SIGTERM:
    return "SIGTERM";
  case SIGHUP:
    return "SIGHUP";
  }
  return "signal " + std::to_string(signal);
}

// Ends a run that a signal interrupted: OUT's temporary directory removed,
// and one line saying so.
int end_interrupted(const Verb& verb, OutputDir* dir) {
  std::string message =
      std::string(verb.name) + " interrupted by " + signal_name(interruption_signal());
  // Null for a verb that writes no output; only the interruption is then reported.
  if (dir != nullptr) {
    discard_output_dir(dir->temp_path);
    // Dropped only after the removal, so that the emergency cleanup still covers a removal that is
    // cut short.
    guard_output(nullptr);
    message += "; no " + std::string(verb.writes) + " was written";
  }
  report(message);
  return exit_interrupted(interruption_signal());
}

// Ends a run that failed after OUT's temporary directory was made.
int end_failed(OutputDir* dir) {
  // Reports nothing itself: whoever found the failure has already done so.
  if (dir != nullptr && !dir->temp_path.empty()) {
    discard_output_dir(dir->temp_path);
    guard_output(nullptr);
  }
  return exit_system_failed;
}

// Says that OUT lies inside the host: in its root (`inside` 0) or in one of
// its directories.
void report_out_inside(const HostLayout& layout, int inside, std::string_view out,
                       std::string_view root, const Verb& verb) {
  std::string where = "the host's root " + quote_if_needed(root);
  for (const HostDir& dir : layout.dirs) {
    // An `inside` of 0 keeps the wording for the root. When several roles share the directory, the
    // last one in the layout is named.
    if (inside != 0 && dir.tree_dir == inside)
      where = "the host's " + std::string(role_name(dir.role)) + " directory " +
              quote_if_needed(dir.path);
  }
  report(quote_if_needed(out) + ": lies inside " + where + ", which the " + std::string(verb.name) +
         " only reads");
}

} // namespace

int run_verb(const Verb& verb, VerbWork& work, const HostOptions& options, Output&) {
  catch_interruptions();
  const std::string& root = options.words[0];
  Host host;
  find_host(host.layout, root, options.given);
  const bool writes = !verb.writes.empty();
  if (writes && host.layout.root_error == 0) {
    // 0 is a valid answer, the root itself, so only a negative one means outside. The test comes
    // before the output is opened, since opening it makes a temporary directory.
    if (const int inside = out_inside_host(options.words[1], host.layout.tree); inside >= 0) {
      report_out_inside(host.layout, inside, options.words[1], root, verb);
      return exit_usage;
    }
  }
  open_host(host, root, options);
  // A verb without an output goes on even when no host was found, and its begin and end are still
  // called.
  if (!host.found && writes)
    return host.status;

  OutputDir dir;
  OutputDir* out_dir = nullptr;
  if (writes) {
    // Set by the opening call to tell a mistake on the command line from a system failure, which
    // end with different statuses.
    bool usage = false;
    const std::string error = verb.out_is_file
                                  ? open_output_file(dir, options.words[1], verb.replace, usage)
                                  : open_output_dir(dir, options.words[1], usage);
    if (!error.empty()) {
      report(quote_if_needed(options.words[1]) + ": " + error);
      return usage ? exit_usage : exit_system_failed;
    }
    out_dir = &dir;
    guard_output(out_dir);
  }
  if (interrupted())
    return end_interrupted(verb, out_dir);
  if (!work.begin(host, out_dir))
    return end_failed(out_dir);

  Progress progress;
  std::uint64_t bytes = 0;
  for (const DataSet& set : host.sets)
    bytes += set.input_bytes;
  start_progress(progress, options.progress, host.sets.size(), bytes);
  const RunResult result = run_jobs(
      host.sets, jobs_asked(options),
      [&](const DataSet& set, std::size_t index, DataSetRun& run) {
        return work.run(set, index, run);
      },
      progress);
  end_progress(progress);
  // Tested before the runs are judged, so that jobs cut short by a signal are not taken for
  // incomplete input.
  if (interrupted())
    return end_interrupted(verb, out_dir);

  int status = host.status;
  // One incomplete run is enough to affect the status; the others cannot improve it again.
  for (const DataSetRun& run : result.runs) {
    if (!run.complete_input())
      status = worse_status(status, exit_input_incomplete);
  }
  const std::optional<int> ended = work.end(host, result, out_dir, status);
  // Comes before the test of `ended`, so that a signal during the work's end is reported as an
  // interruption even if that end also failed.
  if (interrupted())
    return end_interrupted(verb, out_dir);
  if (!ended)
    return end_failed(out_dir);
  status = *ended;
  if (writes) {
    bool usage = false;
    const std::string error =
        verb.out_is_file ? commit_output_file(dir, verb.replace, usage) : commit_output_dir(dir);
    if (!error.empty()) {
      report(quote_if_needed(dir.typed) + ": " + error);
      // Called for its cleanup alone; the status is chosen below from `usage`.
      end_failed(out_dir);
      return usage ? exit_usage : exit_system_failed;
    }
    // The output is in place now, so the emergency cleanup must no longer act on its temporary
    // path.
    guard_output(nullptr);
  }
  return status;
}

} // namespace zudezuv::host
