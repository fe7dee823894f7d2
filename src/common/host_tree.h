// The directories of a copy of a host that a run over the whole host may
// read: its root and the directories named beside it, each held open. A
// file of the host is opened beneath one of them, and a symbolic link is
// followed only where it stays inside them, as a web server keeps to its
// document root: the host's files are published, and a link in the copy
// must not publish what lies outside it. The single-file programs, whose
// user names each file, do not use it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace zudezuv {

// An open() failure of a host's file that is no errno value: a symbolic link
// on its way leads outside the host.
inline constexpr int leads_outside_host = -2;

// The reason shown for it.
inline constexpr std::string_view leads_outside_host_text = "link leads outside the host";

struct HostTree {
  struct Dir {
    int fd = -1;
    dev_t device = 0;
    ino_t inode = 0;
  };
  std::vector<Dir> dirs;

  HostTree() = default;
  HostTree(const HostTree&) = delete;
  HostTree& operator=(const HostTree&) = delete;
  ~HostTree();
};

// Adds the directory `fd` (taken over, closed with the tree) as one whose
// files the run may read. Returns its index among the tree's directories,
// or -1 with errno set (and `fd` closed).
int add_tree_dir(HostTree& tree, int fd);

// Opens `relative` beneath directory `base` of `tree` with the flags of
// open(2): a symbolic link on the way is followed when it leads to a place
// inside one of the tree's directories, and refused otherwise. Returns the
// descriptor, or -1 with `error` set to errno or leads_outside_host.
int open_in_tree(const HostTree& tree, int base, std::string_view relative, int flags, int& error);

// One entry of a directory of the tree, as a host's discovery sees it.
struct TreeEntry {
  enum class Type { regular, directory, other, outside };
  std::string name;
  Type type = Type::other; // a link counts as what it leads to, inside the host
};

// The entries of directory `relative` (empty: `base` itself) beneath `base`,
// "." and ".." left out, sorted by name into `entries`. Returns 0, or the
// errno (or leads_outside_host) of a directory that could not be read;
// throws std::bad_alloc when memory ran out on the way.
int read_tree_dir(const HostTree& tree, int base, std::string_view relative,
                  std::vector<TreeEntry>& entries);

// The entry that a name is found as, as MS-DOS finds it: the entry named
// `wanted`, else the one entry equal to it without regard to the case of A
// to Z for which `fits` holds; null when there is none, or several (whose
// names then go into `others`, sorted).
const TreeEntry* find_entry(const std::vector<TreeEntry>& entries, std::string_view wanted,
                            bool (*fits)(const TreeEntry&), std::vector<std::string>& others);

// Which of the tree's directories the place `path` (on disk, whatever its
// spelling) is, or lies inside: its index, the innermost when several, or
// -1 for none; the place and its ancestors compared by device and inode. A
// path that does not exist yet counts by its nearest ancestor that does.
int path_inside_tree(const HostTree& tree, const std::string& path);

} // namespace zudezuv
