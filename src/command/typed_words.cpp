#include "command/typed_words.h"

#include "common/ascii_case.h"
#include "common/diagnostics.h"
#include "common/input.h"
#include "library/library_walk.h"
#include "notes/note_file_set.h"
#include "talk/talk_walk.h"

#include <algorithm>
#include <array>
#include <vector>

namespace zudezuv {
namespace {

// "A", "A and B", "A, B and C".
std::string listed(const std::vector<std::string>& items, std::string_view last_joint = " and ") {
  std::string text;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0)
      text.append(i + 1 == items.size() ? last_joint : ", ");
    text.append(items[i]);
  }
  return text;
}

// The files the listing looks for in the current directory, given the words
// typed: those of each directory word that was left out.
std::vector<std::string> files_in_current_directory(const TypedSwitch& typed, int given,
                                                    const std::string_view* words) {
  std::vector<std::string> files = files_read(typed, words);
  // A note listing's files after the alias list are in BBSDIR.
  if (typed.kind == DataSetKind::notes && given >= 2)
    files.resize(1);
  for (std::string& file : files)
    file = quote_if_needed(file);
  return files;
}

// The directory that `word` names, found as the data files' directories
// are; "" for the current directory (an empty word) and for none.
std::string directory_of(std::string_view word, bool& found) {
  found = word.empty();
  if (word.empty())
    return {};
  std::string dir = find_dir(word, "");
  found = !dir.empty();
  return dir;
}

// Where `word` is shown in a hint: as typed, or "the current directory".
std::string shown_directory(std::string_view word) {
  return word.empty() ? "the current directory" : quote_if_needed(word);
}

// "did you mean A ?", "did you mean A or B ?", "... A, B or C ?".
std::string did_you_mean(const std::vector<std::string>& names) {
  std::vector<std::string> shown;
  for (const std::string& name : names)
    shown.push_back(quote_if_needed(name));
  return "did you mean " + listed(shown, " or ") + " ?";
}

// The names of `dir` that end in `extension` regardless of case, without
// it, and that are not empty then.
std::vector<std::string> stems_with_extension(const std::string& dir, std::string_view extension) {
  std::vector<std::string> stems;
  for (const std::string& name : directory_names(dir)) {
    if (name.size() > extension.size() &&
        equal_ignoring_case(std::string_view(name).substr(name.size() - extension.size()),
                            extension))
      stems.push_back(name.substr(0, name.size() - extension.size()));
  }
  return stems;
}

// At most this many names stand in one hint.
constexpr std::size_t hint_names = 5;

// The boards of the BBS directory closest to the note file name `name`: at
// most a third of its letters (one, for a short name) away from it.
std::string board_hint(std::string_view name, std::string_view bbs_word,
                       std::string_view extension) {
  bool found = false;
  const std::string dir = directory_of(bbs_word, found);
  if (name.empty() || !found)
    return {};
  const std::size_t most = std::max<std::size_t>(1, name.size() / 3);
  std::size_t best = most + 1;
  std::vector<std::string> closest;
  for (std::string& stem : stems_with_extension(dir, extension)) {
    const std::size_t distance = edit_distance(stem, name);
    if (distance == 0 || distance > best)
      continue;
    if (distance < best)
      closest.clear();
    best = distance;
    closest.push_back(std::move(stem));
  }
  // More boards as close as the closest are no near miss to point at.
  if (closest.empty() || closest.size() > hint_names)
    return {};
  return did_you_mean(closest);
}

// The libraries a FILER directory given as a library holds: its
// directories that hold a FILER.IDX, as the word to type.
std::string library_hint(std::string_view library_word, std::string_view index_name) {
  bool found = false;
  const std::string dir = directory_of(library_word, found);
  if (!found)
    return {};
  std::vector<std::string> libraries;
  for (const std::string& name : directory_names(dir)) {
    if (!find_name(dir + name + "/", index_name).name.empty())
      libraries.push_back(std::string(library_word) + name + "/");
  }
  if (libraries.empty())
    return {};
  std::vector<std::string> shown;
  const std::size_t named = libraries.size() <= hint_names ? libraries.size() : hint_names - 1;
  for (std::size_t i = 0; i < named; ++i)
    shown.push_back(quote_if_needed(libraries[i]));
  if (named < libraries.size())
    shown.push_back("one of the " + std::to_string(libraries.size() - named) +
                    " other libraries in " + shown_directory(library_word));
  return "did you mean " + listed(shown, " or ") + " ?";
}

// Whether room `a` comes before room `b` in a hint: by their numbers, and
// rooms of one number ("7", "07") as text. Rooms are strings of digits of
// any length.
bool room_before(std::string_view a, std::string_view b) {
  const auto number = [](std::string_view room) {
    return room.substr(std::min(room.find_first_not_of('0'), room.size()));
  };
  const std::string_view x = number(a), y = number(b);
  if (x.size() != y.size())
    return x.size() < y.size();
  return x != y ? x < y : a < b;
}

// The rooms of the TALK directory: the room of each line file there, in the
// order of their numbers.
std::string room_hint(std::string_view talk_word) {
  bool found = false;
  const std::string dir = directory_of(talk_word, found);
  if (!found)
    return {};
  std::vector<std::string> rooms;
  for (const std::string& name : directory_names(dir)) {
    if (const std::string_view room = talk::room_of_line_file(name); !room.empty())
      rooms.emplace_back(room);
  }
  if (rooms.empty())
    return {};
  std::sort(rooms.begin(), rooms.end(), room_before);
  // R1.IDX and r1.idx are one room, twice.
  rooms.erase(std::unique(rooms.begin(), rooms.end()), rooms.end());
  std::vector<std::string> shown;
  const std::size_t named = rooms.size() <= 2 * hint_names ? rooms.size() : 2 * hint_names - 1;
  for (std::size_t i = 0; i < named; ++i)
    shown.push_back(rooms[i]);
  if (named < rooms.size())
    shown.push_back(std::to_string(rooms.size() - named) + " more");
  return (rooms.size() == 1 ? "the only room in " : "the rooms in ") + shown_directory(talk_word) +
         (rooms.size() == 1 ? " is " : " are ") + listed(shown);
}

} // namespace

std::vector<std::string> files_read(const TypedSwitch& typed, const std::string_view* words) {
  const DataSet set = data_set_of_words(typed.kind, words);
  std::vector<std::string> files;
  for (const DataPath& file : set.data_files())
    files.push_back(file.path);
  // The index and the dir form read no texts: not the note texts, nor the
  // descriptions.
  if (!typed.with_texts && typed.kind != DataSetKind::talk)
    files.pop_back();
  return files;
}

void report_missing_parameters(const TypedSwitch& typed, int given, const std::string_view* words) {
  const int count = format_of(typed.kind).parameter_count;
  if (given >= count)
    return;
  std::vector<std::string> missing;
  for (int i = given; i < count; ++i)
    missing.emplace_back(format_of(typed.kind).parameter_names[static_cast<std::size_t>(i)]);
  report(std::string(typed.word) + " needs " + listed(missing) + " (" + std::string(typed.program) +
         " " + std::string(typed.word) + " " + std::string(typed.parameters) + "); reading " +
         listed(files_in_current_directory(typed, given, words)) + " in the current directory");
}

void set_near_miss_hints(const TypedSwitch& typed, const std::string_view* words) {
  // The words stay as the command line holds them for the whole run.
  const auto usable = [](std::string_view dir) { return dir.empty() || dir.back() == '/'; };
  const DataSet set = data_set_of_words(typed.kind, words);
  const std::string_view dir_word = words[format_of(typed.kind).first_directory_word];
  if (!usable(dir_word))
    return;
  // Each file's extension, or its name in its directory, as the data set's
  // path for it has them.
  std::array<std::string, max_data_files> ends;
  for (std::size_t i = 0; i < set.file_count; ++i) {
    const std::string& path = set.files[i].path;
    ends[i] = path.substr(typed.kind == DataSetKind::library ? dir_word.size() : path.rfind('.'));
  }
  run_diagnostics().near_miss = visit_kind(
      typed.kind, [&]<DataSetKind Kind>(KindTag<Kind>) -> std::function<std::string(std::size_t)> {
        if constexpr (Kind == DataSetKind::notes) {
          // The alias list is the OTHERS directory's: no board of it.
          return [name = words[0], dir_word, ends](std::size_t file) {
            return file == note_file::alias_list ? std::string()
                                                 : board_hint(name, dir_word, ends[file]);
          };
        } else if constexpr (Kind == DataSetKind::library) {
          return [dir_word, index = ends[library_file::index_file]](std::size_t) {
            return library_hint(dir_word, index);
          };
        } else {
          // A missing user file is of a room that is there: no hint.
          return [dir_word](std::size_t file) {
            return file == talk::room_file::line_file ? room_hint(dir_word) : std::string();
          };
        }
      });
}

std::size_t edit_distance(std::string_view a, std::string_view b) {
  // Three rows of the table: for a's first i - 2, i - 1 and i bytes.
  std::vector<std::size_t> before(b.size() + 1), last(b.size() + 1), row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j)
    last[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const bool same = ascii_lower(a[i - 1]) == ascii_lower(b[j - 1]);
      row[j] = std::min({last[j] + 1, row[j - 1] + 1, last[j - 1] + (same ? 0 : 1)});
      if (i > 1 && j > 1 && ascii_lower(a[i - 1]) == ascii_lower(b[j - 2]) &&
          ascii_lower(a[i - 2]) == ascii_lower(b[j - 1]))
        row[j] = std::min(row[j], before[j - 2] + 1);
    }
    std::swap(before, last);
    std::swap(last, row);
  }
  return last[b.size()];
}

} // namespace zudezuv
