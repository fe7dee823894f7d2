#include "host/verb.h"

#include "command/exit_status.h"
#include "command/program_main.h"
#include "common/ascii_case.h"
#include "common/diagnostics.h"
#include "host/discovery.h"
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
  if (dir != nullptr && dir->temp_path.size() < sizeof emergency_path) {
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
  if (dir != nullptr) {
    discard_output_dir(dir->temp_path);
    guard_output(nullptr);
    message += "; no " + std::string(verb.writes) + " was written";
  }
  report(message);
  return exit_interrupted(interruption_signal());
}

// Ends a run that failed after OUT's temporary directory was made.
int end_failed(OutputDir* dir) {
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
    if (inside != 0 && dir.tree_dir == inside)
      where = "the host's " + std::string(role_name(dir.role)) + " directory " +
              quote_if_needed(dir.path);
  }
  report(quote_if_needed(out) + ": lies inside " + where + ", which the " + std::string(verb.name) +
         " only reads");
}

// Whether ROOT holds what one of a host's directories holds: the files of
// boards or rooms, an alias list, or libraries (directories with a
// FILER.IDX), or is itself a library.
bool holds_host_files(const HostLayout& layout) {
  std::vector<TreeEntry> entries;
  if (layout.tree.dirs.empty() || read_tree_dir(layout.tree, 0, "", entries) != 0)
    return false;
  static constexpr std::string_view endings[] = {".BAS", ".IDX", ".MSG", ".CMP", ".USR"};
  for (const TreeEntry& entry : entries) {
    const std::string_view name = entry.name;
    if (entry.type == TreeEntry::Type::regular) {
      if (equal_ignoring_case(name, "ALIAS.BBS"))
        return true;
      for (std::string_view ending : endings) {
        if (name.size() > ending.size() &&
            equal_ignoring_case(name.substr(name.size() - ending.size()), ending))
          return true;
      }
    } else if (entry.type == TreeEntry::Type::directory) {
      std::vector<TreeEntry> inside;
      read_tree_dir(layout.tree, 0, entry.name, inside);
      for (const TreeEntry& file : inside) {
        if (equal_ignoring_case(file.name, "FILER.IDX"))
          return true;
      }
    }
  }
  return false;
}

// The directory above `root` as the user may type it: "h/" for "h/BBS/",
// "../" for ".".
std::string parent_of(std::string_view root) {
  std::string path(root.empty() ? "." : root);
  while (path.size() > 1 && path.back() == '/')
    path.pop_back();
  const std::size_t slash = path.rfind('/');
  const std::string_view last = std::string_view(path).substr(slash + 1);
  if (last == "." || last == ".." || path == "/")
    return path + (path.back() == '/' ? "../" : "/../");
  if (slash == std::string::npos)
    return "./";
  return path.substr(0, slash + 1);
}

// Says what cannot be used of the host, and whether there is one.
void report_host(Host& host, std::string_view root, const HostOptions& options) {
  const HostLayout& layout = host.layout;
  if (layout.root_error != 0) {
    report(quote_if_needed(root) + ": " +
           (layout.root_error == ENOTDIR ? std::string("not a directory")
                                         : std::strerror(layout.root_error)));
    host.status = exit_input_incomplete;
    return;
  }
  const std::string* given[] = {&options.given.bbs, &options.given.others, &options.given.filer,
                                &options.given.talk};
  bool any = false;
  for (const HostDir& dir : layout.dirs) {
    any = any || usable(dir);
    if (dir.found == DirFound::ambiguous) {
      std::string names;
      for (const std::string& name : dir.candidates)
        names.append(names.empty() ? "" : ", ").append(quote_if_needed(name));
      report(quote_if_needed(layout.root) + ": " + std::to_string(dir.candidates.size()) +
             " names differ from " + std::string(role_name(dir.role)) + " only in case (" + names +
             "); none was used");
      host.status = exit_input_incomplete;
    } else if (dir.found == DirFound::outside) {
      report(quote_if_needed(dir.path) + ": " + std::string(leads_outside_host_text));
      host.status = exit_input_incomplete;
    } else if (dir.found == DirFound::missing && !given[static_cast<int>(dir.role)]->empty()) {
      report(quote_if_needed(dir.path) + ": " +
             (dir.error == ENOTDIR || dir.error == 0 ? std::string("not a directory")
                                                     : std::strerror(dir.error)));
      host.status = exit_input_incomplete;
    }
  }
  if (!any) {
    report(quote_if_needed(layout.root) + ": no BBS, OTHERS, FILER or TALK directory (" +
           (holds_host_files(layout)
                ? "it holds a host's files itself: is the host's root the directory above it, " +
                      quote_if_needed(parent_of(root)) + " ?)"
                : std::string("is this the root of a host?)")));
    host.status = exit_input_incomplete;
  }
  host.found = any;
}

} // namespace

void open_host(Host& host, std::string_view root, const HostOptions& options) {
  report_host(host, root, options);
  if (!host.found)
    return;
  std::vector<UnreadDir> unread;
  host.sets = find_data_sets(host.layout, unread);
  for (const UnreadDir& dir : unread) {
    report(quote_if_needed(dir.path) + ": " + dir.reason);
    host.status = exit_input_incomplete;
  }
}

int run_verb(const Verb& verb, VerbWork& work, const HostOptions& options, Output&) {
  catch_interruptions();
  const std::string& root = options.words[0];
  Host host;
  find_host(host.layout, root, options.given);
  const bool writes = !verb.writes.empty();
  if (writes && host.layout.root_error == 0) {
    if (const int inside = out_inside_host(options.words[1], host.layout.tree); inside >= 0) {
      report_out_inside(host.layout, inside, options.words[1], root, verb);
      return exit_usage;
    }
  }
  open_host(host, root, options);
  if (!host.found && writes)
    return host.status;

  OutputDir dir;
  OutputDir* out_dir = nullptr;
  if (writes) {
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
  if (interrupted())
    return end_interrupted(verb, out_dir);

  int status = host.status;
  for (const DataSetRun& run : result.runs) {
    if (!run.complete_input())
      status = worse_status(status, exit_input_incomplete);
  }
  const std::optional<int> ended = work.end(host, result, out_dir, status);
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
      end_failed(out_dir);
      return usage ? exit_usage : exit_system_failed;
    }
    guard_output(nullptr);
  }
  return status;
}

} // namespace zudezuv::host
