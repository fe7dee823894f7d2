#include "host/discovery.h"

#include "common/ascii_case.h"
#include "kinds/format_table.h"
#include "notes/note_file_set.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zudezuv::host {
namespace {

using Entries = std::vector<TreeEntry>;

bool ends_with_ignoring_case(std::string_view name, std::string_view end) {
  return name.size() > end.size() &&
         equal_ignoring_case(name.substr(name.size() - end.size()), end);
}

// An entry a data set's file may be: a regular file, or a link that leads
// outside the host, which its walk then names as such.
bool file_like(const TreeEntry& entry) {
  return entry.type == TreeEntry::Type::regular || entry.type == TreeEntry::Type::outside;
}

// The number the alias list of OTHERS has among the host's shared files.
constexpr int alias_list_number = 1;

// Where one directory of the host is, for finding files in it.
struct Place {
  const HostTree* tree;
  int tree_dir;           // -1 when the directory is not there
  std::string shown;      // its path as the messages show it, ending with '/'
  std::string sub;        // below tree_dir: "" or a library's "NAME/"
  const Entries* entries; // what it holds
  std::string missing;    // why it is not there, when it is not
};

// Finds `file` (whose path the format made) in `place`: its last part as
// written, else the one name equal to it in other case, as the walks of the
// single-file programs find it. Adds the size of a file found to `bytes`.
void find_file(DataPath& file, const Place& place, std::uint64_t& bytes) {
  const std::string_view wanted = std::string_view(file.path).substr(file.path.rfind('/') + 1);
  file.tree = place.tree;
  file.tree_dir = place.tree_dir;
  file.found = place.shown + std::string(wanted);
  file.beneath = place.sub + std::string(wanted);
  if (place.tree_dir < 0) {
    file.reason = place.missing;
    return;
  }
  std::vector<std::string> others;
  const TreeEntry* entry = find_entry(
      *place.entries, wanted, [](const TreeEntry&) { return true; }, others);
  if (entry == nullptr && !others.empty()) {
    file.reason = names_differ_in_case(others);
    return;
  }
  const std::string name = entry != nullptr ? entry->name : std::string(wanted);
  file.found = place.shown + name;
  file.beneath = place.sub + name;
  int error = 0;
  const int fd = open_in_tree(*place.tree, place.tree_dir, file.beneath, O_PATH, error);
  if (fd < 0)
    return;
  struct stat status;
  if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode))
    bytes += static_cast<std::uint64_t>(status.st_size);
  ::close(fd);
}

// The entries of `dir`, or none (the reason kept in `unread`).
Entries entries_of(const HostLayout& layout, const HostDir& dir, std::vector<UnreadDir>& unread) {
  Entries entries;
  if (!usable(dir))
    return entries;
  if (const int error = read_tree_dir(layout.tree, dir.tree_dir, "", entries); error != 0)
    unread.push_back({dir.path, error == leads_outside_host ? std::string(leads_outside_host_text)
                                                            : std::strerror(error)});
  return entries;
}

Place place_of(const HostLayout& layout, const HostDir& dir, const Entries& entries) {
  Place place{&layout.tree, dir.tree_dir, dir.path, {}, &entries, {}};
  if (!usable(dir)) {
    // Looked for beneath ROOT, where it is not: the walk says what it misses.
    place.tree_dir = layout.tree.dirs.empty() ? -1 : 0;
    place.sub = dir.path.substr(layout.root.size());
    if (dir.found == DirFound::outside)
      place.missing = leads_outside_host_text;
    else if (dir.found == DirFound::ambiguous)
      place.missing = names_differ_in_case(dir.candidates, role_name(dir.role));
    else if (dir.error != 0)
      place.missing = std::strerror(dir.error);
    // Otherwise it is opened beneath ROOT, and reads as missing by itself.
    static const Entries none;
    place.entries = &none;
  }
  return place;
}

void add_boards(const HostLayout& layout, std::vector<DataSet>& sets,
                std::vector<UnreadDir>& unread) {
  if (!usable(layout.bbs()))
    return;
  const Entries bbs = entries_of(layout, layout.bbs(), unread);
  const Entries others = entries_of(layout, layout.others(), unread);
  std::vector<std::string> bases, indexes;
  for (const TreeEntry& entry : bbs) {
    if (!file_like(entry))
      continue;
    const std::string_view name = entry.name;
    if (ends_with_ignoring_case(name, ".BAS"))
      bases.emplace_back(name.substr(0, name.size() - 4));
    else if (ends_with_ignoring_case(name, ".IDX"))
      indexes.emplace_back(name.substr(0, name.size() - 4));
  }
  std::vector<std::string> names = bases;
  for (const std::string& index : indexes) {
    const bool has_base = std::any_of(bases.begin(), bases.end(), [&](const std::string& base) {
      return equal_ignoring_case(base, index);
    });
    if (!has_base)
      names.push_back(index);
  }
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  const Place bbs_place = place_of(layout, layout.bbs(), bbs);
  const Place others_place = place_of(layout, layout.others(), others);
  for (const std::string& name : names) {
    DataSet& set = sets.emplace_back(
        make_data_set(DataSetKind::notes, name, layout.bbs().path, layout.others().path));
    for (std::size_t i = 0; i < set.file_count; ++i)
      find_file(set.files[i], i == note_file::alias_list ? others_place : bbs_place,
                set.input_bytes);
    set.files[note_file::alias_list].shared = alias_list_number;
  }
}

void add_libraries(const HostLayout& layout, std::vector<DataSet>& sets,
                   std::vector<UnreadDir>& unread) {
  if (!usable(layout.filer()))
    return;
  const HostDir& filer = layout.filer();
  for (const TreeEntry& entry : entries_of(layout, filer, unread)) {
    const std::string dir = filer.path + entry.name + '/';
    if (entry.type == TreeEntry::Type::outside) {
      unread.push_back({dir, std::string(leads_outside_host_text)});
      continue;
    }
    if (entry.type != TreeEntry::Type::directory)
      continue;
    Entries files;
    if (const int error = read_tree_dir(layout.tree, filer.tree_dir, entry.name, files);
        error != 0) {
      unread.push_back({dir, error == leads_outside_host ? std::string(leads_outside_host_text)
                                                         : std::strerror(error)});
      continue;
    }
    // Several names in other case count too: the library is there, and
    // its walk says why it reads none of them.
    const bool has_index = std::any_of(files.begin(), files.end(), [](const TreeEntry& file) {
      return equal_ignoring_case(file.name, "FILER.IDX");
    });
    if (!has_index)
      continue;
    DataSet& set = sets.emplace_back(make_data_set(DataSetKind::library, entry.name, dir));
    const Place place{&layout.tree, filer.tree_dir, dir, entry.name + '/', &files, {}};
    for (std::size_t i = 0; i < set.file_count; ++i)
      find_file(set.files[i], place, set.input_bytes);
  }
}

void add_rooms(const HostLayout& layout, std::vector<DataSet>& sets,
               std::vector<UnreadDir>& unread) {
  if (!usable(layout.talk()))
    return;
  const Entries talk = entries_of(layout, layout.talk(), unread);
  std::vector<std::string> rooms;
  // Any R<word>.IDX, as the room word stands in its name: a copy's rooms
  // are exported whatever their words (the hints of zudezuv name numbers
  // only, as a person types them).
  for (const TreeEntry& entry : talk) {
    const std::string_view name = entry.name;
    if (file_like(entry) && name.size() >= 6 && ascii_lower(name[0]) == 'r' &&
        ends_with_ignoring_case(name, ".IDX"))
      rooms.emplace_back(name.substr(1, name.size() - 5));
  }
  std::sort(rooms.begin(), rooms.end());
  rooms.erase(std::unique(rooms.begin(), rooms.end()), rooms.end());
  const Place place = place_of(layout, layout.talk(), talk);
  for (const std::string& room : rooms) {
    DataSet& set = sets.emplace_back(make_data_set(DataSetKind::talk, room, layout.talk().path));
    for (std::size_t i = 0; i < set.file_count; ++i)
      find_file(set.files[i], place, set.input_bytes);
  }
}

} // namespace

std::vector<DataSet> find_data_sets(const HostLayout& layout, std::vector<UnreadDir>& unread) {
  std::vector<DataSet> sets;
  add_boards(layout, sets, unread);
  add_libraries(layout, sets, unread);
  add_rooms(layout, sets, unread);
  return sets;
}

} // namespace zudezuv::host
