// The four directories of a copy of a host: BBS (the note files), OTHERS
// (the alias list), FILER (the libraries) and TALK (the rooms), each found
// under the host's root as the data files are found (the exact name, else
// the one name equal to it in other case), or named directly.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace zudezuv::host {

enum class DirRole { bbs, others, filer, talk };

// "BBS", "OTHERS", "FILER", "TALK": the name looked for under the root.
std::string_view role_name(DirRole role);

enum class DirFound {
  exact,      // the name as looked for
  other_case, // the one name equal to it in other case
  given,      // named on the command line
  ambiguous,  // several names in other case and no exact one: none is used
  missing,    // not there, or not a directory
};

struct HostDir {
  DirRole role = DirRole::bbs;
  DirFound found = DirFound::missing;
  // Ends with '/'. Where it was found or as given; when it was not found,
  // ROOT/ and the name looked for, for the walks to report what they miss.
  std::string path;
  std::vector<std::string> candidates; // ambiguous: the names in other case, sorted
};

// Directories named on the command line; an empty one is looked for.
struct GivenDirs {
  std::string bbs, others, filer, talk;
};

struct HostLayout {
  std::string root;                 // as typed, ending with '/'; empty for the current directory
  HostDir bbs, others, filer, talk; // each with its role set by find_host
};

// `dir` with a final '/' when it lacks one (and is not empty).
std::string with_slash(std::string_view dir);

bool is_directory(const std::string& path);

HostLayout find_host(std::string_view root, const GivenDirs& given);

// The four in the order above, for those that go through them all.
inline std::array<const HostDir*, 4> dirs_of(const HostLayout& layout) {
  return {&layout.bbs, &layout.others, &layout.filer, &layout.talk};
}

// Whether the directory is there: found, or given and there.
inline bool usable(const HostDir& dir) {
  return dir.found == DirFound::exact || dir.found == DirFound::other_case ||
         dir.found == DirFound::given;
}

} // namespace zudezuv::host
