#include "host/site_verb.h"

#include "common/diagnostics.h"
#include "host/host_options.h"
#include "host/host_setup.h"
#include "host/job_runner.h"
#include "host/output_dir.h"
#include "host/safe_name.h"
#include "site/site.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace zudezuv::host {
namespace {

site::SetKind site_kind(DataSetKind kind) {
  switch (kind) {
  case DataSetKind::notes:
    return site::SetKind::notes;
  case DataSetKind::library:
    return site::SetKind::library;
  case DataSetKind::talk:
    break;
  }
  return site::SetKind::talk;
}

// The program named, else Pagefind's extended build (which segments
// Japanese) found on PATH, else the one that npm installs as `pagefind`,
// which runs the extended build when it has it. Empty when none is there.
std::string find_pagefind(const HostOptions& options) {
  if (!options.pagefind.empty())
    return options.pagefind;
  const char* path = std::getenv("PATH");
  const std::string_view dirs = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
  for (const char* program : {"pagefind_extended", "pagefind"}) {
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

// Runs Pagefind over the pages in `site`; its own report goes to standard
// error, or nowhere when `quiet`. Returns an error text, or empty.
std::string run_pagefind(const std::string& program, const std::string& site, bool quiet) {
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
  std::string site_arg = site;
  std::vector<char*> argv = {const_cast<char*>(program.c_str()), const_cast<char*>("--site"),
                             site_arg.data(), const_cast<char*>("--glob"), glob.data(), nullptr};
  pid_t pid = 0;
  const int error =
      program.find('/') != std::string::npos
          ? posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ)
          : posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0)
    return quote_if_needed(program) + ": " + std::strerror(error);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR)
      return quote_if_needed(program) + ": " + std::strerror(errno);
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return quote_if_needed(program) + " could not make the search index";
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

} // namespace

int run_site(const HostOptions& options, Output&) {
  const std::string& root = options.words[0];
  if (out_inside_root(options.words[1], root, "site"))
    return exit_usage;
  const std::string pagefind = options.search ? find_pagefind(options) : std::string();
  if (options.search && pagefind.empty())
    report(std::string(install_pagefind));
  Host host = open_host(root, options);
  if (host.sets.empty() && host.status != exit_ok)
    return host.status;

  OutputDir dir;
  if (!start_output(dir, options.words[1]))
    return exit_usage;

  // One table for every job: filled whole first, it is only read after.
  auto table = std::make_unique<Cp932Table>();
  site::open_site_table(*table);
  std::vector<site::SiteDataSet> sets;
  for (const DataSet& set : host.sets)
    sets.push_back({site_kind(set.kind), set.name,
                    std::string(kind_name(set.kind)) + "/" + safe_name(set.name), set.dir,
                    set.others});
  site::SiteOptions site_options;
  site_options.title = !options.title.empty() ? options.title : host_title(root);
  site_options.search = !pagefind.empty();
  site_options.built = build_time();
  std::vector<site::SetSummary> summaries(sets.size());
  std::vector<site::SiteErrors> errors(sets.size());
  site::PeopleIndex people;
  Progress progress;
  const RunResult run = run_host_jobs(
      host.sets, options,
      [&](const DataSet&, std::size_t i) {
        summaries[i] = site::write_data_set_pages(dir.fd, *table, sets[i], i, site_options, people,
                                                  errors[i]);
        return errors[i].error == 0;
      },
      progress);
  end_progress(progress);

  site::SiteErrors front;
  if (!run.stopped)
    site::write_front_page(dir.fd, *table, sets, summaries, site_options, people, front);
  errors.push_back(front);
  for (const site::SiteErrors& error : errors) {
    if (error.error != 0) {
      abandon_output(dir, dir.typed + "/" + error.path,
                     std::string("write error: ") + std::strerror(error.error));
      return exit_write_error;
    }
  }
  int status = host.status;
  for (const JobFacts& facts : run.facts) {
    if (facts.file_not_opened)
      status = exit_not_read;
  }
  if (!pagefind.empty()) {
    // Its report is shown where progress would be.
    const bool shown = options.progress == ProgressMode::always ||
                       (options.progress == ProgressMode::automatic && ::isatty(STDERR_FILENO));
    if (const std::string error = run_pagefind(pagefind, dir.temp_path, !shown); !error.empty()) {
      report(error + "; the site is complete without it");
      status = exit_write_error;
    }
  } else if (options.search) {
    status = exit_write_error;
  }
  if (!finish_output(dir))
    return exit_write_error;
  return status;
}

} // namespace zudezuv::host
