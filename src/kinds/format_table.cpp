#include "kinds/format_table.h"

#include "library/library_walk.h"
#include "notes/note_file_set.h"
#include "talk/talk_walk.h"

namespace zudezuv {
namespace {

constexpr std::string_view note_files[] = {"alias_list", "title_file", "base_note_table",
                                           "note_index", "note_text_file"};
constexpr std::string_view library_files[] = {"index_file", "description_store"};
constexpr std::string_view room_files[] = {"line_file", "user_file"};

constexpr std::string_view note_words[] = {"the note file's name", "the BBS directory",
                                           "the OTHERS directory"};
constexpr std::string_view library_words[] = {"the library directory"};
constexpr std::string_view room_words[] = {"the room number", "the TALK directory"};

// In the order of DataSetKind.
constexpr Format formats[] = {
    {.kind = DataSetKind::notes,
     .name = "notes",
     .singular = "board",
     .plural = "boards",
     .switches = {"/BA", "/BI"},
     .parameters = "NAME BBSDIR/ OTHERSDIR/",
     .parameter_count = 3,
     .first_directory_word = 1,
     .parameter_names = note_words,
     .files = note_files},
    {.kind = DataSetKind::library,
     .name = "library",
     .singular = "library",
     .plural = "libraries",
     .switches = {"/FA", "/FI"},
     .parameters = "LIBDIR/",
     .parameter_count = 1,
     .first_directory_word = 0,
     .parameter_names = library_words,
     .files = library_files},
    {.kind = DataSetKind::talk,
     .name = "talk",
     .singular = "room",
     .plural = "rooms",
     .switches = {"/TA", "/TI"},
     .parameters = "ROOM TALKDIR/",
     .parameter_count = 2,
     .first_directory_word = 1,
     .parameter_names = room_words,
     .files = room_files},
};

static_assert(std::size(formats) == data_set_kinds);
static_assert(std::size(note_files) == note_file::count);
static_assert(std::size(library_files) == library_file::count);
static_assert(std::size(room_files) == talk::room_file::count);

void set_files(DataSet& set, std::initializer_list<std::string*> paths) {
  set.file_count = 0;
  for (std::string* path : paths) {
    set.files[set.file_count].number = static_cast<int>(set.file_count);
    set.files[set.file_count++].path = std::move(*path);
  }
}

} // namespace

std::span<const Format> all_formats() {
  return formats;
}

const Format& format_of(DataSetKind kind) {
  return formats[static_cast<std::size_t>(kind)];
}

DataSet make_data_set(DataSetKind kind, std::string_view name, std::string_view dir,
                      std::string_view others) {
  DataSet set;
  set.kind = kind;
  set.name = name;
  set.dir = dir;
  set.others = others;
  visit_kind(kind, [&]<DataSetKind Kind>(KindTag<Kind>) {
    if constexpr (Kind == DataSetKind::notes) {
      NoteFilePaths paths = note_file_paths(name, dir, others);
      set_files(set, {&paths.alias_list, &paths.title_file, &paths.base_note_table,
                      &paths.note_index, &paths.note_text_file});
    } else if constexpr (Kind == DataSetKind::library) {
      LibraryPaths paths = library_paths(dir);
      set_files(set, {&paths.index_file, &paths.description_store});
    } else {
      talk::TalkRoomPaths paths = talk::talk_room_paths(name, dir);
      set_files(set, {&paths.line_file, &paths.user_file});
    }
  });
  return set;
}

DataSet data_set_of_words(DataSetKind kind, const std::string_view* words) {
  return visit_kind(kind, [&]<DataSetKind Kind>(KindTag<Kind>) {
    if constexpr (Kind == DataSetKind::notes)
      return make_data_set(kind, words[0], words[1], words[2]);
    else if constexpr (Kind == DataSetKind::library)
      return make_data_set(kind, {}, words[0]);
    else
      return make_data_set(kind, words[0], words[1]);
  });
}

std::vector<std::string> parameter_words(const DataSet& set) {
  return visit_kind(set.kind, [&]<DataSetKind Kind>(KindTag<Kind>) -> std::vector<std::string> {
    if constexpr (Kind == DataSetKind::notes)
      return {set.name, set.dir, set.others};
    else if constexpr (Kind == DataSetKind::library)
      return {set.dir};
    else
      return {set.name, set.dir};
  });
}

std::vector<std::string> switch_words(const DataSet& set) {
  std::vector<std::string> words = parameter_words(set);
  words.insert(words.begin(), std::string(format_of(set.kind).switches[0]));
  return words;
}

} // namespace zudezuv
