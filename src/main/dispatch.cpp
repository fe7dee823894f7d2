#include "main/dispatch.h"

#include "library/library_viewer.h"
#include "main/output_form.h"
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

const EntryPoints listings = {show_note_file, show_file_library, show_talk_room, usage_text,
                              set_output_form};

int run_command(Output& out, int argc, const char* const* argv, const EntryPoints& entry_points) {
  // The options, up to the first word that is none; the last form named
  // holds.
  int first = 1;
  OutputForm form = OutputForm::automatic;
  for (; first < argc && std::string_view(argv[first]).starts_with("--"); ++first) {
    const std::string_view option = argv[first];
    if (entry_points.set_output_form != nullptr && option == "--utf-8")
      form = OutputForm::utf8;
    else if (entry_points.set_output_form != nullptr && option == "--exact")
      form = OutputForm::exact;
    else
      return exit_unknown_switch;
  }
  if (entry_points.set_output_form != nullptr)
    entry_points.set_output_form(out, form);
  if (first >= argc) {
    put(out, entry_points.usage);
    return exit_ok;
  }
  // A parameter that was not typed is an empty text, so a missing directory
  // means the current one. Nothing past the word list is read.
  auto word = [&](int i) {
    i += first;
    return i < argc ? std::string_view(argv[i]) : std::string_view();
  };
  const std::string_view typed = argv[first];
  for (const Switch& s : switches) {
    if (typed != s.word)
      continue;
    switch (s.viewer) {
    case Viewer::notes:
      entry_points.note_file(out, word(1), word(2), word(3), s.flag);
      break;
    case Viewer::library:
      entry_points.file_library(out, word(1), s.flag);
      break;
    case Viewer::talk:
      entry_points.talk_room(out, word(1), word(2), s.flag);
      break;
    }
    return exit_ok;
  }
  return exit_unknown_switch;
}

} // namespace zudezuv
