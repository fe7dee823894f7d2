#include "host/host_layout.h"

#include "common/input.h"

#include <sys/stat.h>

namespace zudezuv::host {

std::string_view role_name(DirRole role) {
  switch (role) {
  case DirRole::bbs:
    return "BBS";
  case DirRole::others:
    return "OTHERS";
  case DirRole::filer:
    return "FILER";
  case DirRole::talk:
    return "TALK";
  }
  return {};
}

std::string with_slash(std::string_view dir) {
  std::string path(dir);
  if (!path.empty() && path.back() != '/')
    path += '/';
  return path;
}

bool is_directory(const std::string& path) {
  struct stat status;
  return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

namespace {

void locate_dir(HostDir& dir, DirRole role, const std::string& root, const std::string& given) {
  dir.role = role;
  if (!given.empty()) {
    dir.path = with_slash(given);
    dir.found = is_directory(dir.path) ? DirFound::given : DirFound::missing;
    return;
  }
  // Where the walks look when it is not found: a path that names it, so
  // that their messages say what is missing.
  dir.path = root + std::string(role_name(dir.role)) + '/';
  NameFound name = find_name(root, role_name(dir.role), EntryKind::directory);
  if (!name.name.empty() && is_directory(root + name.name)) {
    dir.path = root + name.name + '/';
    dir.found = name.name == role_name(dir.role) ? DirFound::exact : DirFound::other_case;
  } else if (name.others.size() > 1) {
    dir.found = DirFound::ambiguous;
    dir.candidates = std::move(name.others);
  }
}

} // namespace

HostLayout find_host(std::string_view root, const GivenDirs& given) {
  HostLayout layout;
  // The current directory is no prefix: its paths read BBS/, not ./BBS/.
  layout.root = root == "." || root == "./" ? std::string() : with_slash(root);
  locate_dir(layout.bbs, DirRole::bbs, layout.root, given.bbs);
  locate_dir(layout.others, DirRole::others, layout.root, given.others);
  locate_dir(layout.filer, DirRole::filer, layout.root, given.filer);
  locate_dir(layout.talk, DirRole::talk, layout.root, given.talk);
  return layout;
}

} // namespace zudezuv::host
