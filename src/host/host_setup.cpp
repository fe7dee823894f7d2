/*
 * Opens a host for a verb: finds its directories, reports those that are wrong, and gathers the
 * data sets of the rest. Problems are kept in host.status while the work goes on; a root that is
 * no directory ends it at once, with no sets.
 */
#include "host/host_setup.h"

#include "common/diagnostics.h"

namespace zudezuv::host {
namespace {

const std::string& given_for(const GivenDirs& given, DirRole role) {
  switch (role) {
  case DirRole::bbs:
    return given.bbs;
  case DirRole::others:
    return given.others;
  case DirRole::filer:
    return given.filer;
  case DirRole::talk:
    break;
  }
  return given.talk;
}

} // namespace

Host open_host(std::string_view root, const HostOptions& options) {
  Host host;
  host.layout = find_host(root, options.given);
  // An empty root stands for the current directory, but stat fails on an empty path, so "." is
  // tested instead.
  if (!is_directory(host.layout.root.empty() ? "." : host.layout.root)) {
    report(quote_if_needed(root) + ": not a directory");
    host.status = exit_not_read;
    return host;
  }
  bool any = false;
  for (const HostDir* dir : dirs_of(host.layout)) {
    any = any || usable(*dir);
    if (dir->found == DirFound::ambiguous) {
      std::string names;
      for (const std::string& name : dir->candidates)
        names.append(names.empty() ? "" : ", ").append(quote_if_needed(name));
      report(quote_if_needed(host.layout.root) + ": " + std::to_string(dir->candidates.size()) +
             " names differ from " + std::string(role_name(dir->role)) + " only in case (" + names +
             "); none was used");
      // A directory that is missing without having been named is no error by itself; it counts
      // when all four are unusable.
      host.status = exit_not_read;
    } else if (dir->found == DirFound::missing && !given_for(options.given, dir->role).empty()) {
      report(quote_if_needed(dir->path) + ": not a directory");
      host.status = exit_not_read;
    }
  }
  if (!any) {
    report(quote_if_needed(host.layout.root) +
           ": no BBS, OTHERS, FILER or TALK directory (is this the root of a host?)");
    host.status = exit_not_read;
  }
  host.sets = find_data_sets(host.layout);
  return host;
}

} // namespace zudezuv::host
