#include "command/dispatch.h"

#include "command/typed_words.h"
#include "common/ascii_case.h"
#include "common/diagnostics.h"

#include <string>
#include <string_view>
#include <vector>

namespace zudezuv {
namespace {

// The form a switch asks of its viewer; only its own viewer's member counts.
struct SwitchForm {
  NoteListing note = NoteListing::whole;
  LibraryForm library = LibraryForm::browse;
  talk::TalkForm talk = talk::TalkForm::full;
};

struct Switch {
  std::string_view word;
  Viewer viewer;
  SwitchForm form;
  std::string_view parameters; // for --help
};

// Compared in this order; the words are all different.
constexpr Switch switches[] = {
    {"/BA", Viewer::notes, {.note = NoteListing::whole}, "NAME BBSDIR/ OTHERSDIR/"},
    {"/BI", Viewer::notes, {.note = NoteListing::index}, "NAME BBSDIR/ OTHERSDIR/"},
    {"/FA", Viewer::library, {.library = LibraryForm::browse}, "LIBDIR/"},
    {"/FI", Viewer::library, {.library = LibraryForm::dir}, "LIBDIR/"},
    {"/TA", Viewer::talk, {.talk = talk::TalkForm::full}, "ROOM TALKDIR/"},
    {"/TI", Viewer::talk, {.talk = talk::TalkForm::text_only}, "ROOM TALKDIR/"},
};

// Whether the listing of `s` reads the note texts or the descriptions too.
bool reads_texts(const Switch& s) {
  switch (s.viewer) {
  case Viewer::notes:
    return s.form.note == NoteListing::whole;
  case Viewer::library:
    return s.form.library == LibraryForm::browse;
  case Viewer::talk:
    break;
  }
  return false;
}

TypedSwitch typed_switch(const Switch& s, std::string_view program) {
  return {program, s.word, s.parameters, s.viewer, reads_texts(s)};
}

// The files the listing of `s` reads, for --help: the paths the walks make
// of the parameters' placeholders (the room in angle brackets, as it stands
// inside a file name), a path that differs from the one before only in its
// extension shortened to that extension: "DIR/NAME.MSG .BAS".
std::string files_for_help(const Switch& s) {
  static constexpr std::string_view placeholders[][3] = {
      {"NAME", "BBSDIR/", "OTHERSDIR/"}, {"LIBDIR/"}, {"<ROOM>", "TALKDIR/"}};
  const std::vector<std::string> files =
      files_read(typed_switch(s, {}), placeholders[static_cast<int>(s.viewer)]);
  std::string text;
  std::string_view stem_before;
  for (const std::string& file : files) {
    const std::string_view path = file;
    const std::string_view stem = path.substr(0, path.rfind('.'));
    if (text.empty())
      text = path;
    else if (stem == stem_before)
      text.append(" ").append(path.substr(stem.size()));
    else
      text.append(", ").append(path);
    stem_before = stem;
  }
  return text;
}

// The words that may stand before the switch word, and what they ask for.
struct Options {
  bool help = false;
  bool version = false;
  OutputForm form = OutputForm::automatic; // the last form named holds
  std::string_view unknown;                // an option word the program does not take
};

bool is_option(std::string_view word) {
  return word.starts_with("--") || word == "-h";
}

bool is_output_form_option(std::string_view word) {
  return word == "--utf-8" || word == "--exact";
}

// Whether `program` takes the option word `word`.
bool takes_option(std::string_view word, const EntryPoints& program) {
  return word == "--help" || word == "-h" || word == "--version" ||
         (program.set_output_form != nullptr && is_output_form_option(word));
}

// Takes the option words at the front of the command line into `options`;
// returns the place of the first word that is none, the switch word. An
// unknown option ends the options.
int take_options(int argc, const char* const* argv, const EntryPoints& program, Options& options) {
  int at = 1;
  for (; at < argc && is_option(argv[at]); ++at) {
    const std::string_view word = argv[at];
    if (!takes_option(word, program)) {
      options.unknown = word;
      break;
    }
    if (word == "--help" || word == "-h") {
      options.help = true;
    } else if (word == "--version") {
      options.version = true;
    } else {
      options.form = word == "--utf-8" ? OutputForm::utf8 : OutputForm::exact;
    }
  }
  return at;
}

// Help for a person at a terminal: plain ASCII with LF line ends, whatever
// line ends the program's listings have. It is the last thing written.
void write_help(Output& out, const EntryPoints& program) {
  const std::string name(program.program);
  std::string help = "Usage: " + name + " [OPTION]... SWITCH PARAMETERS...\n" + "       " + name +
                     " --help | --version\n\n" + std::string(program.help->summary) +
                     "\nSwitches:\n";
  for (std::size_t i = 0; i < std::size(switches); ++i) {
    const Switch& s = switches[i];
    help.append("  ").append(s.word).append(" ").append(s.parameters).append("\n");
    help.append("      ").append(program.help->listings[i]).append("\n");
    help.append("      reads ").append(files_for_help(s)).append("\n");
  }
  if (!program.help->options.empty())
    help.append("\nOptions (before the switch):\n").append(program.help->options);
  help += "\n"
          "Options come before the switch; a word after the switch's parameters is\n"
          "ignored, and named on standard error.\n"
          "Each directory word must end with '/': the file names are joined to it\n"
          "as typed. A file or directory name that is not there as written is\n"
          "found in other case, as on MS-DOS (filer.idx for FILER.IDX). A file that\n"
          "cannot be opened reads as empty and is named on standard error.\n"
          "With no words, " +
          name + " prints " + std::string(program.help->no_words) +
          ".\n"
          "\n"
          "Exit status:\n"
          "  0  every data file the listing reads was opened and read\n"
          "  1  the output is not whole: it could not be written, or memory ran out\n"
          "  2  the first word is no switch\n"
          "  3  a data file could not be opened or read to its end; the rest was\n"
          "     still printed\n"
          "\n"
          "The manual: man " +
          name + "\n";
  set_line_ends(out, LineEnds::lf);
  put(out, help);
}

void write_version(Output& out, const EntryPoints& program) {
  const std::string version = std::string(program.program) + " " + ZUDEZUV_VERSION + "\n";
  set_line_ends(out, LineEnds::lf);
  put(out, version);
}

// The switch a mistyped word stands for: the same letters in other case, or
// with '-' for '/'.
const Switch* switch_meant(std::string_view word) {
  for (const Switch& s : switches) {
    if (equal_ignoring_case(word, s.word) ||
        (word.size() == s.word.size() && word[0] == '-' &&
         equal_ignoring_case(word.substr(1), s.word.substr(1))))
      return &s;
  }
  return nullptr;
}

void report_unknown_switch(std::string_view word, std::string_view program) {
  std::string message = "unknown switch " + quote(word) + " (";
  if (const Switch* meant = switch_meant(word))
    message.append("did you mean ").append(meant->word).append(" ? ");
  message.append("the switches are");
  for (const Switch& s : switches)
    message.append(" ").append(s.word);
  message.append("; try '").append(program).append(" --help')");
  report(message);
}

void report_unknown_option(std::string_view word, const EntryPoints& program) {
  std::string message = "unknown option " + quote(word) + " (";
  if (is_output_form_option(word) && !program.help->no_output_forms.empty())
    message.append(program.help->no_output_forms).append("; ");
  report(message + "try '" + std::string(program.program) + " --help')");
}

// One line for each word after the switch's parameters, which the listing
// does not read; an option the program takes is told where it belongs.
void report_ignored_words(const char* const* word, const char* const* end, const TypedSwitch& typed,
                          const EntryPoints& program) {
  const std::string_view rest = messages_in_utf8() ? "\xE2\x80\xA6" : "...";
  for (; word < end; ++word) {
    std::string message = "ignored word " + quote(*word);
    if (takes_option(*word, program))
      message.append(" (options come before the switch: ")
          .append(program.program)
          .append(" ")
          .append(*word)
          .append(" ")
          .append(typed.word)
          .append(" ")
          .append(rest)
          .append(")");
    report(message);
  }
}

} // namespace

int run_command(Output& out, int argc, const char* const* argv, const EntryPoints& entry_points) {
  begin_run(entry_points.program);
  Options options;
  const int at = take_options(argc, argv, entry_points, options);
  if (!options.unknown.empty()) {
    report_unknown_option(options.unknown, entry_points);
    return exit_unknown_switch;
  }
  // Help and version are plain ASCII, written before any output form.
  if (options.help) {
    write_help(out, entry_points);
    return exit_ok;
  }
  if (options.version) {
    write_version(out, entry_points);
    return exit_ok;
  }
  if (entry_points.set_output_form != nullptr)
    entry_points.set_output_form(out, options.form);
  if (at >= argc) {
    put(out, entry_points.usage);
    return exit_ok;
  }
  // A parameter that was not typed is an empty text, so a missing directory
  // means the current one. Nothing past the word list is read.
  auto word = [&](int i) { return i < argc ? std::string_view(argv[i]) : std::string_view(); };
  const std::string_view typed = argv[at];
  for (const Switch& s : switches) {
    if (typed != s.word)
      continue;
    const TypedSwitch matched = typed_switch(s, entry_points.program);
    const int count = parameter_count(s.viewer);
    const int given = argc - at - 1;
    const std::string_view words[3] = {word(at + 1), word(at + 2), word(at + 3)};
    report_missing_parameters(matched, given, words);
    if (given > count)
      report_ignored_words(argv + at + 1 + count, argv + argc, matched, entry_points);
    set_near_miss_hints(matched, words);
    switch (s.viewer) {
    case Viewer::notes:
      run_diagnostics().directory_words = {word(at + 2), word(at + 3)};
      entry_points.note_file(out, word(at + 1), word(at + 2), word(at + 3), s.form.note);
      break;
    case Viewer::library:
      run_diagnostics().directory_words = {word(at + 1)};
      entry_points.file_library(out, word(at + 1), s.form.library);
      break;
    case Viewer::talk:
      run_diagnostics().directory_words = {word(at + 2)};
      entry_points.talk_room(out, word(at + 1), word(at + 2), s.form.talk);
      break;
    }
    Diagnostics& diagnostics = run_diagnostics();
    diagnostics.near_miss = nullptr; // it holds the words of this command line
    return diagnostics.file_not_opened || diagnostics.file_not_read ? exit_input_incomplete
                                                                    : exit_ok;
  }
  report_unknown_switch(typed, entry_points.program);
  return exit_unknown_switch;
}

} // namespace zudezuv
