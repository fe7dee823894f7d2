/*
 * Turns what was found of a host's directories into messages, an exit status and a list of data
 * sets. open_host first lets report_host judge the layout; without a usable directory it stops
 * there, otherwise find_data_sets fills the sets and the unread directories are reported too. The
 * status only moves from its initial value to exit_input_incomplete, so a host can be found and
 * still be incomplete.
 */
#include "host/host.h"

#include "command/exit_status.h"
#include "common/ascii_case.h"
#include "common/diagnostics.h"
#include "host/discovery.h"

#include <cerrno>
#include <cstring>
#include <string>

namespace zudezuv::host {
namespace {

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
        // The name must be longer than the ending, so a file called just ".IDX" does not count.
        // FILER.IDX does, which is how a ROOT that is itself a library is noticed.
        if (name.size() > ending.size() &&
            equal_ignoring_case(name.substr(name.size() - ending.size()), ending))
          return true;
      }
    } else if (entry.type == TreeEntry::Type::directory) {
      std::vector<TreeEntry> inside;
      // A failed read is ignored here: the answer only chooses the wording of a hint in
      // report_host.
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
  // Without a slash rfind gives npos, and npos + 1 wraps to 0, so `last` is then the whole path.
  const std::size_t slash = path.rfind('/');
  const std::string_view last = std::string_view(path).substr(slash + 1);
  // These have no last name to cut off, so the step up is appended instead: ".." gives "../../"
  // and "/" gives "/../".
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
  // Indexed by DirRole below, so the order must be that of the enum.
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
      // A directory merely looked for under ROOT may be absent without a message of its own; only
      // one named in the options is reported as missing.
      report(quote_if_needed(dir.path) + ": " +
             (dir.error == ENOTDIR || dir.error == 0 ? std::string("not a directory")
                                                     : std::strerror(dir.error)));
      host.status = exit_input_incomplete;
    }
  }
  // One usable directory is enough: a host with only TALK passes without this message.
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
  // Sets found elsewhere are kept when a directory cannot be read; only a message and the status
  // tell of it.
  for (const UnreadDir& dir : unread) {
    report(quote_if_needed(dir.path) + ": " + dir.reason);
    host.status = exit_input_incomplete;
  }
}

} // namespace zudezuv::host
