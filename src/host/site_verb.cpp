#include "host/site_verb.h"

#include "command/exit_status.h"
#include "common/diagnostics.h"
#include "host/export_verb.h"
#include "host/host_options.h"
#include "host/interruption.h"
#include "host/manifest.h"
#include "host/safe_name.h"
#include "host/sha256.h"
#include "host/verb.h"
#include "kinds/format_table.h"
#include "site/site.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace zudezuv::host {
namespace {

// The program named, else Pagefind's extended build (which segments
// Japanese) found on PATH, else the one that npm installs as `pagefind`,
// which runs the extended build when it has it. Empty when none is there.
std::string find_pagefind(const HostOptions& options) {
  if (!options.pagefind.empty())
    return options.pagefind;
  const char* path = std::getenv("PATH");
  const std::string_view dirs = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
  // The program is the outer loop, so pagefind_extended anywhere on PATH is taken before a
  // pagefind in an earlier directory.
  for (const char* program : {"pagefind_extended", "pagefind"}) {
    // An empty entry means the current directory: ":/usr/bin" tries "./" first. The `<=` lets an
    // empty entry at the very end be tried too.
    for (std::size_t from = 0; from <= dirs.size();) {
      std::size_t to = dirs.find(':', from);
      if (to == std::string_view::npos)
        to = dirs.size();
      std::string candidate(dirs.substr(from, to - from));
      candidate += (candidate.empty() ? "./" : "/");
      candidate += program;
      if (::access(candidate.c_str(), X_OK) == 0)
        return candidate;
      from = to + 1;
    }
  }
  return {};
}

// Runs Pagefind over the pages in `site`, in a process group of its own so
// that an interruption ends all of it; its own report goes to standard
// error, or nowhere when `quiet`. Returns an error text, or empty; empty
// too when the run was interrupted (the caller sees it).
std::string run_pagefind(const std::string& program, const std::string& site, bool quiet) {
  // Only the pages of the host's texts, not the indexes.
  std::string glob(site::searched_pages());
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  if (quiet) {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  } else {
    posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
  }
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setpgroup(&attributes, 0);
  // The child starts with the signals as they were before this program
  // took them.
  sigset_t defaults;
  sigemptyset(&defaults);
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE})
    sigaddset(&defaults, signal);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF);
  std::string site_arg = site;
  std::vector<char*> argv = {const_cast<char*>(program.c_str()),
                             const_cast<char*>("--site"),
                             site_arg.data(),
                             const_cast<char*>("--glob"),
                             glob.data(),
                             nullptr};
  pid_t pid = 0;
  const int error =
      program.find('/') != std::string::npos
          ? posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ)
          : posix_spawnp(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (error != 0)
    return quote_if_needed(program) + ": " + std::strerror(error);
  const int status = wait_for_child(pid);
  if (status < 0)
    return {};
  if (WIFSIGNALED(status))
    return quote_if_needed(program) + " was ended by signal " + std::to_string(WTERMSIG(status)) +
           " before it made the search index";
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return quote_if_needed(program) + " could not make the search index (status " +
           std::to_string(WEXITSTATUS(status)) + ")";
  return {};
}

// The host's name for the site: the last name of ROOT's real path.
std::string host_title(const std::string& root) {
  char* real = ::realpath(root.c_str(), nullptr);
  std::string path = real != nullptr ? real : root;
  std::free(real);
  while (path.size() > 1 && path.back() == '/')
    path.pop_back();
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos || path.size() == 1 ? path : path.substr(slash + 1);
}

// The time the site is made: now, or SOURCE_DATE_EPOCH for a build that
// must come out the same each time.
std::time_t build_time() {
  if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH"); epoch != nullptr && *epoch != '\0') {
    char* end = nullptr;
    const long long value = std::strtoll(epoch, &end, 10);
    if (*end == '\0' && value >= 0)
      return static_cast<std::time_t>(value);
  }
  return std::time(nullptr);
}

constexpr std::string_view install_pagefind =
    "--search needs Pagefind, which was not found: install it with 'npm install -g pagefind' "
    "(its extended build, which segments Japanese, comes with it), or name it with "
    "--pagefind PROGRAM; the site is complete without it";

class SiteWork final : public VerbWork {
public:
  explicit SiteWork(const HostOptions& options) : options_(options) {}

  bool begin(const Host& host, OutputDir* dir) override {
    if (options_.search) {
      pagefind_ = find_pagefind(options_);
      if (pagefind_.empty())
        report(std::string(install_pagefind));
    }
    // One table for every job: filled whole first, it is only read after.
    table_ = std::make_unique<Cp932Table>();
    site::open_site_table(*table_);
    site_options_.title = !options_.title.empty() ? options_.title : host_title(options_.words[0]);
    site_options_.search = !pagefind_.empty();
    site_options_.built = build_time();
    for (const DataSet& set : host.sets)
      sets_.push_back({&set, std::string(format_of(set.kind).name) + "/" + safe_name(set.name)});
    summaries_.resize(sets_.size());
    errors_.resize(sets_.size());
    dir_ = dir;
    return !options_.with_export || begin_export(host, *dir);
  }

  bool run(const DataSet& set, std::size_t index, DataSetRun& run) override {
    // The export first, when asked: its file is what the set's pages link.
    if (options_.with_export &&
        !export_data_set_into(export_dir_, set, exported_[index], export_runs_[index]))
      return false;
    summaries_[index] = site::write_data_set_pages(dir_->fd, *table_, sets_[index], index,
                                                   site_options_, people_, errors_[index], run);
    return errors_[index].error == 0;
  }

  std::optional<int> end(const Host& host, const RunResult& result, OutputDir* dir,
                         int status) override {
    if (options_.with_export && !end_export(host))
      return std::nullopt;
    site::SiteErrors front;
    if (!result.stopped)
      site::write_front_page(dir->fd, *table_, sets_, summaries_, site_options_, people_, front);
    errors_.push_back(front);
    for (const site::SiteErrors& error : errors_) {
      if (error.error != 0) {
        report(quote_if_needed(dir->typed + "/" + error.path) +
               ": write error: " + std::strerror(error.error));
        return std::nullopt;
      }
    }
    if (!pagefind_.empty()) {
      // Its report is shown where progress would be.
      const bool shown = options_.progress == ProgressMode::always ||
                         (options_.progress == ProgressMode::automatic && ::isatty(STDERR_FILENO));
      if (const std::string error = run_pagefind(pagefind_, dir->temp_path, !shown);
          !error.empty()) {
        // The site is whole without it, and is put in place, but the
        // status says the run did not do all it was asked.
        report(error + "; the site is complete without it");
        return exit_system_failed;
      }
    } else if (options_.search) {
      return exit_system_failed;
    }
    return status;
  }

private:
  // The folder of the site that holds its export, as `zudezuv-host export`
  // lays one out.
  static constexpr std::string_view export_folder = "data";

  bool begin_export(const Host& host, const OutputDir& dir) {
    export_dir_.typed = dir.typed + "/" + std::string(export_folder);
    std::string error = make_output_subdir(dir, std::string(export_folder));
    if (error.empty()) {
      export_dir_.fd = ::openat(dir.fd, std::string(export_folder).c_str(),
                                O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
      error = export_dir_.fd < 0 ? std::strerror(errno) : make_export_folders(export_dir_);
    }
    if (!error.empty()) {
      report(quote_if_needed(export_dir_.typed) + ": " + error);
      return false;
    }
    prepare_digests();
    exported_.resize(host.sets.size());
    export_runs_.resize(host.sets.size());
    site_options_.exported = export_folder;
    return true;
  }

  bool end_export(const Host& host) {
    for (const ExportedSet& exported : exported_) {
      if (!exported.error.empty()) {
        report(
            quote_if_needed(export_dir_.typed + "/" + exported.folder + "/" + exported.filename) +
            ": write error: " + exported.error);
        return false;
      }
    }
    if (const std::string error = write_manifest(export_dir_, host, exported_, export_runs_);
        !error.empty()) {
      report(quote_if_needed(export_dir_.typed) + ": write error: " + error);
      return false;
    }
    return true;
  }

  const HostOptions& options_;
  OutputDir export_dir_;
  std::vector<ExportedSet> exported_;
  std::vector<DataSetRun> export_runs_;
  std::string pagefind_;
  std::unique_ptr<Cp932Table> table_;
  site::SiteOptions site_options_;
  site::PeopleIndex people_;
  std::vector<site::SiteSet> sets_;
  std::vector<site::SetSummary> summaries_;
  std::vector<site::SiteErrors> errors_;
  const OutputDir* dir_ = nullptr;
};

} // namespace

int run_site(const HostOptions& options, Output& out) {
  SiteWork work(options);
  return run_verb({"site", "site"}, work, options, out);
}

} // namespace zudezuv::host
