/*
 * Opens a host's root and its four directories and keeps them open in the layout's tree. find_host
 * opens ROOT first, lists it once, then settles each role: take_given opens a path named by the
 * user, take_found searches ROOT's entries. A directory's `found` becomes a usable value only
 * after add_tree_dir gave it an index, so usable() implies that tree_dir is valid.
 */
#include "host/host_layout.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace zudezuv::host {

// The table follows the order of DirRole, whose value is the index.
std::string_view role_name(DirRole role) {
  static constexpr std::string_view names[] = {"BBS", "OTHERS", "FILER", "TALK"};
  return names[static_cast<int>(role)];
}

std::string with_slash(std::string_view dir) {
  std::string path(dir);
  if (!path.empty() && path.back() != '/')
    path += '/';
  return path;
}

namespace {

constexpr int directory_flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

void take_given(HostLayout& layout, HostDir& dir, const std::string& given) {
  dir.path = with_slash(given);
  // Opened directly, not through the tree, so a named directory may lie outside ROOT. O_DIRECTORY
  // makes a plain file fail with ENOTDIR, which report_host puts in its own words.
  const int fd = ::open(dir.path.c_str(), directory_flags);
  if (fd < 0) {
    dir.error = errno;
    return;
  }
  dir.tree_dir = add_tree_dir(layout.tree, fd);
  dir.found = dir.tree_dir >= 0 ? DirFound::given : DirFound::missing;
  if (dir.tree_dir < 0)
    dir.error = errno;
}

// Finds `dir` among `entries` of ROOT: the name as looked for, else the one
// directory equal to it in other case.
void take_found(HostLayout& layout, HostDir& dir, const std::vector<TreeEntry>& entries) {
  const std::string_view wanted = role_name(dir.role);
  // Where the walks look when it is not found: a path that names it, so
  // that their messages say what is missing.
  dir.path = layout.root + std::string(wanted) + '/';
  const TreeEntry* chosen = find_entry(
      entries, wanted,
      [](const TreeEntry& entry) {
        return entry.type == TreeEntry::Type::directory || entry.type == TreeEntry::Type::outside;
      },
      dir.candidates);
  if (chosen == nullptr) {
    if (!dir.candidates.empty())
      dir.found = DirFound::ambiguous;
    return;
  }
  if (chosen->type == TreeEntry::Type::outside) {
    dir.path = layout.root + chosen->name + '/';
    dir.found = DirFound::outside;
    return;
  }
  if (chosen->type != TreeEntry::Type::directory)
    return;
  int error = 0;
  const int fd = open_in_tree(layout.tree, 0, chosen->name, directory_flags, error);
  if (fd < 0) {
    // The entry may have changed since ROOT was listed, so a link leading outside is told apart
    // from other errors here too.
    dir.found = error == leads_outside_host ? DirFound::outside : DirFound::missing;
    dir.error = error;
    return;
  }
  dir.path = layout.root + chosen->name + '/';
  dir.tree_dir = add_tree_dir(layout.tree, fd);
  if (dir.tree_dir >= 0)
    dir.found = chosen->name == wanted ? DirFound::exact : DirFound::other_case;
}

} // namespace

void find_host(HostLayout& layout, std::string_view root, const GivenDirs& given) {
  // The current directory is no prefix: its paths read BBS/, not ./BBS/.
  layout.root = root == "." || root == "./" ? std::string() : with_slash(root);
  for (std::size_t i = 0; i < dir_roles; ++i)
    layout.dirs[i].role = static_cast<DirRole>(i);
  const int root_fd = ::open(layout.root.empty() ? "." : layout.root.c_str(), directory_flags);
  // ROOT must get index 0: the listing below and take_found refer to it by that number.
  if (root_fd < 0 || add_tree_dir(layout.tree, root_fd) != 0) {
    layout.root_error = errno;
    return;
  }
  std::vector<TreeEntry> entries;
  // A ROOT that opens but cannot be listed stops only the search: named directories are still
  // opened, and the others just get the path where they would be.
  layout.root_error = read_tree_dir(layout.tree, 0, "", entries);
  const std::string* named[] = {&given.bbs, &given.others, &given.filer, &given.talk};
  for (std::size_t i = 0; i < dir_roles; ++i) {
    if (!named[i]->empty())
      take_given(layout, layout.dirs[i], *named[i]);
    else if (layout.root_error == 0)
      take_found(layout, layout.dirs[i], entries);
    else
      layout.dirs[i].path = layout.root + std::string(role_name(layout.dirs[i].role)) + '/';
  }
}

} // namespace zudezuv::host
