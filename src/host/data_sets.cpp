/*
 * Finds what a host holds and turns each data set back into the words that read it. find_data_sets
 * passes one vector through add_boards, add_libraries and add_rooms, so the order of those calls
 * is the order of the result. Each reads its directory, picks names, asks a path function where
 * their files should be, and has take_files keep those that exist. shell_command then joins words,
 * such as those of switch_words, into one quoted line.
 */
#include "host/data_sets.h"

#include "common/ascii_case.h"
#include "common/input.h"
#include "library/library_walk.h"
#include "notes/note_file_set.h"
#include "talk/talk_walk.h"

#include <algorithm>
#include <dirent.h>
#include <initializer_list>
#include <sys/stat.h>

namespace zudezuv::host {

std::string_view kind_name(DataSetKind kind) {
  switch (kind) {
  case DataSetKind::notes:
    return "notes";
  case DataSetKind::library:
    return "library";
  case DataSetKind::talk:
    return "talk";
  }
  return {};
}

namespace {

// One entry of a directory and whether it is a regular file or a directory
// (links followed, as the walks follow them).
struct Entry {
  std::string name;
  bool regular = false;
  bool directory = false;
};

// `dir` must end with '/', since names are appended to it directly. A directory that cannot be
// opened gives no entries, and an entry whose stat fails, such as a dangling link, is left out.
// The sort removes any dependence on the order of readdir.
std::vector<Entry> read_entries(const std::string& dir) {
  std::vector<Entry> entries;
  DIR* listing = ::opendir(dir.c_str());
  if (listing == nullptr)
    return entries;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..")
      continue;
    struct stat status;
    const std::string path = dir + std::string(name);
    if (::stat(path.c_str(), &status) != 0)
      continue;
    entries.push_back({std::string(name), S_ISREG(status.st_mode), S_ISDIR(status.st_mode)});
  }
  ::closedir(listing);
  std::sort(entries.begin(), entries.end(),
            [](const Entry& a, const Entry& b) { return a.name < b.name; });
  return entries;
}

// The name must be longer than the ending, so a file called just .BAS gives no board with an empty
// name.
bool ends_with_ignoring_case(std::string_view name, std::string_view end) {
  return name.size() > end.size() &&
         equal_ignoring_case(name.substr(name.size() - end.size()), end);
}

// The regular file at `path` as the walks find it (in any case) and its
// size; false when there is none.
bool find_file(const std::string& path, std::string& found, std::uint64_t& size) {
  struct stat status;
  found = path;
  // The exact path is tried first. When its stat fails, the path is split after the last slash:
  // for BBS/MAIN.BAS, BBS/ is searched for MAIN.BAS, which may give BBS/main.bas.
  if (::stat(path.c_str(), &status) != 0) {
    const std::size_t slash = path.rfind('/');
    const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
    const NameFound other = find_name(path.substr(0, start), std::string_view(path).substr(start));
    if (other.name.empty())
      return false;
    found = path.substr(0, start) + other.name;
    if (::stat(found.c_str(), &status) != 0)
      return false;
  }
  size = static_cast<std::uint64_t>(status.st_size);
  // A directory of that name gives false with `found` and `size` already set, so both count only
  // when the result is true.
  return S_ISREG(status.st_mode);
}

// Fills in the files of `set` that are there, of those at `paths`.
void take_files(DataSet& set, std::initializer_list<const std::string*> paths) {
  for (const std::string* path : paths) {
    std::string found;
    std::uint64_t size = 0;
    if (find_file(*path, found, size)) {
      set.files.push_back(std::move(found));
      set.input_bytes += size;
    }
  }
}

void add_boards(const HostLayout& layout, std::vector<DataSet>& sets) {
  if (!usable(layout.bbs))
    return;
  std::vector<std::string> bases, indexes;
  for (const Entry& entry : read_entries(layout.bbs.path)) {
    if (!entry.regular)
      continue;
    const std::string_view name = entry.name;
    if (ends_with_ignoring_case(name, ".BAS"))
      bases.emplace_back(name.substr(0, name.size() - 4));
    else if (ends_with_ignoring_case(name, ".IDX"))
      indexes.emplace_back(name.substr(0, name.size() - 4));
  }
  std::vector<std::string> names = bases;
  // With MAIN.BAS, main.idx and Test.idx, main matches the base MAIN and is dropped, while Test
  // has no base and is added.
  for (const std::string& index : indexes) {
    const bool has_base = std::any_of(bases.begin(), bases.end(), [&](const std::string& base) {
      return equal_ignoring_case(base, index);
    });
    if (!has_base)
      names.push_back(index);
  }
  std::sort(names.begin(), names.end());
  // Folds exact repeats, as from MAIN.BAS beside MAIN.bas. std::unique compares neighbours, so the
  // sort must come first.
  names.erase(std::unique(names.begin(), names.end()), names.end());
  for (std::string& name : names) {
    const NoteFilePaths paths = note_file_paths(name, layout.bbs.path, layout.others.path);
    DataSet& set = sets.emplace_back(
        DataSet{DataSetKind::notes, std::move(name), layout.bbs.path, layout.others.path});
    take_files(set, {&paths.alias_list, &paths.title_file, &paths.base_note_table,
                     &paths.note_index, &paths.note_text_file});
  }
}

void add_libraries(const HostLayout& layout, std::vector<DataSet>& sets) {
  if (!usable(layout.filer))
    return;
  for (Entry& entry : read_entries(layout.filer.path)) {
    if (!entry.directory)
      continue;
    std::string dir = layout.filer.path + entry.name + '/';
    // Several names in other case count too: the library is there, and
    // its walk says why it reads none of them.
    const NameFound index = find_name(dir, "FILER.IDX");
    if (index.name.empty() && index.others.empty())
      continue;
    const LibraryPaths paths = library_paths(dir);
    // entry.name and dir are moved from here, so the index search and the paths have to be done
    // before.
    DataSet& set =
        sets.emplace_back(DataSet{DataSetKind::library, std::move(entry.name), std::move(dir)});
    take_files(set, {&paths.index_file, &paths.description_store});
  }
}

void add_rooms(const HostLayout& layout, std::vector<DataSet>& sets) {
  if (!usable(layout.talk))
    return;
  std::vector<std::string> rooms;
  for (const Entry& entry : read_entries(layout.talk.path)) {
    const std::string_view name = entry.name;
    if (!entry.regular || name.size() < 6 || ascii_lower(name[0]) != 'r' ||
        !ends_with_ignoring_case(name, ".IDX"))
      continue;
    // The r and the ending take five characters: R12.IDX has 7, so 2 are taken from position 1,
    // giving 12. The minimum of 6 above leaves a room word of at least one character.
    rooms.emplace_back(name.substr(1, name.size() - 5));
  }
  std::sort(rooms.begin(), rooms.end());
  rooms.erase(std::unique(rooms.begin(), rooms.end()), rooms.end());
  for (std::string& room : rooms) {
    const talk::TalkRoomPaths paths = talk::talk_room_paths(room, layout.talk.path);
    DataSet& set = sets.emplace_back(DataSet{DataSetKind::talk, std::move(room), layout.talk.path});
    take_files(set, {&paths.line_file, &paths.user_file});
  }
}

} // namespace

std::vector<DataSet> find_data_sets(const HostLayout& layout) {
  std::vector<DataSet> sets;
  add_boards(layout, sets);
  add_libraries(layout, sets);
  add_rooms(layout, sets);
  return sets;
}

std::vector<std::string> switch_words(const DataSet& data_set) {
  switch (data_set.kind) {
  case DataSetKind::notes:
    return {"/BA", data_set.name, data_set.dir, data_set.others};
  case DataSetKind::library:
    return {"/FA", data_set.dir};
  case DataSetKind::talk:
    return {"/TA", data_set.name, data_set.dir};
  }
  return {};
}

namespace {

bool plain_in_shell(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
         std::string_view("/._-+,:=@%").find(c) != std::string_view::npos;
}

void append_quoted(std::string& line, std::string_view word) {
  // all_of is true of an empty word, hence the first test: unquoted, the word would vanish from
  // the line, so it goes on to become ''.
  if (!word.empty() && std::all_of(word.begin(), word.end(), plain_in_shell)) {
    line += word;
    return;
  }
  const bool printable = std::all_of(word.begin(), word.end(), [](char c) {
    return static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7F;
  });
  if (printable) {
    line += '\'';
    for (char c : word) {
      // Nothing can be escaped inside single quotes, so they are closed, an escaped quote is added
      // and they are opened again: it's becomes 'it'\''s'.
      if (c == '\'')
        line += "'\\''";
      else
        line += c;
    }
    line += '\'';
    return;
  }
  static constexpr char hex[] = "0123456789abcdef";
  line += "$'";
  for (char c : word) {
    // Where char is signed, a byte of 0x80 or over would be negative without the cast, and its
    // high half would index before the start of hex.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\'' || c == '\\') {
      line += '\\';
      line += c;
    } else if (byte < 0x20 || byte >= 0x7F) {
      // Two digits each time, high half first: 0x8A gives \x8a. bash reads at most two, so a
      // letter b after it stays a letter.
      line += "\\x";
      line += hex[byte >> 4];
      line += hex[byte & 0xF];
    } else {
      line += c;
    }
  }
  line += '\'';
}

} // namespace

// `program` goes in as it stands; quoting applies to the words after it.
std::string shell_command(std::string_view program, const std::vector<std::string>& words) {
  std::string line(program);
  for (const std::string& word : words) {
    line += ' ';
    append_quoted(line, word);
  }
  return line;
}

} // namespace zudezuv::host
