// The four directories of a copy of a host: BBS (the note files), OTHERS
// (the alias list), FILER (the libraries) and TALK (the rooms), each found
// under the host's root as the data files are found (the exact name, else
// the one name equal to it in other case), or named directly. Each one
// found is held open in the host's tree, beneath which every file of the
// host is then opened (see common/host_tree.h).
#pragma once

#include "common/host_tree.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace zudezuv::host {

enum class DirRole { bbs, others, filer, talk };

inline constexpr std::size_t dir_roles = 4;

// "BBS", "OTHERS", "FILER", "TALK": the name looked for under the root.
std::string_view role_name(DirRole role);

enum class DirFound {
  exact,      // the name as looked for
  other_case, // the one name equal to it in other case
  given,      // named on the command line
  ambiguous,  // several names in other case and no exact one: none is used
  missing,    // not there, or not a directory
  outside,    // a link that leads outside the host: not followed
};

struct HostDir {
  DirRole role = DirRole::bbs;
  DirFound found = DirFound::missing;
  // Ends with '/'. Where it was found or as given; when it was not found,
  // ROOT/ and the name looked for, for the walks to report what they miss.
  std::string path;
  std::vector<std::string> candidates; // ambiguous: the names in other case, sorted
  int tree_dir = -1;                   // where it is held open in the tree, when usable
  int error = 0;                       // given but not opened: why (errno)
};

// Directories named on the command line; an empty one is looked for.
struct GivenDirs {
  std::string bbs, others, filer, talk;
};

struct HostLayout {
  std::string root;                    // as typed, ending with '/'; empty for the current directory
  int root_error = 0;                  // errno when ROOT could not be opened as a directory
  std::array<HostDir, dir_roles> dirs; // in the order of DirRole
  HostTree tree;                       // ROOT first, then each directory found or given

  const HostDir& bbs() const { return dirs[0]; }
  const HostDir& others() const { return dirs[1]; }
  const HostDir& filer() const { return dirs[2]; }
  const HostDir& talk() const { return dirs[3]; }
};

// `dir` with a final '/' when it lacks one (and is not empty).
std::string with_slash(std::string_view dir);

// Opens ROOT and finds the four directories in `layout`.
void find_host(HostLayout& layout, std::string_view root, const GivenDirs& given);

// Whether the directory is there: found, or given and there.
inline bool usable(const HostDir& dir) {
  return dir.found == DirFound::exact || dir.found == DirFound::other_case ||
         dir.found == DirFound::given;
}

} // namespace zudezuv::host
