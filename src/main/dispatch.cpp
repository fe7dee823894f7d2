#include "main/dispatch.h"

#include "library/library_viewer.h"
#include "main/usage_text.h"
#include "notes/note_viewer.h"
#include "talk/talk_viewer.h"

#include <string_view>

namespace zudezuv {
namespace {

enum class Viewer { notes, library, talk };

struct Switch {
  std::string_view word;
  Viewer viewer;
  int flag; // index_only, dir_form or text_only
};

// Compared in this order; the words are all different.
constexpr Switch switches[] = {
    {"/BA", Viewer::notes, 0},   {"/BI", Viewer::notes, 1}, {"/FA", Viewer::library, 0},
    {"/FI", Viewer::library, 1}, {"/TA", Viewer::talk, 0},  {"/TI", Viewer::talk, 1},
};

} // namespace

const EntryPoints listings = {show_note_file, show_file_library, show_talk_room, usage_text};

int run_command(Output& out, int argc, const char* const* argv, const EntryPoints& entry_points) {
  if (argc < 2) {
    put(out, entry_points.usage);
    return exit_ok;
  }
  // A parameter that was not typed is an empty text, so a missing directory
  // means the current one. Nothing past the word list is read.
  auto word = [&](int i) { return i < argc ? std::string_view(argv[i]) : std::string_view(); };
  const std::string_view typed = argv[1];
  for (const Switch& s : switches) {
    if (typed != s.word)
      continue;
    switch (s.viewer) {
    case Viewer::notes:
      entry_points.note_file(out, word(2), word(3), word(4), s.flag);
      break;
    case Viewer::library:
      entry_points.file_library(out, word(2), s.flag);
      break;
    case Viewer::talk:
      entry_points.talk_room(out, word(2), word(3), s.flag);
      break;
    }
    return exit_ok;
  }
  return exit_unknown_switch;
}

} // namespace zudezuv
