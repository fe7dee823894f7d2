#include "command/dispatch.h"

#include "command/options.h"
#include "command/typed_words.h"
#include "common/ascii_case.h"
#include "common/diagnostics.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace zudezuv {
namespace {

struct Switch {
  std::string_view word;
  const Format* format;
  ListingForm form;
};

// Every switch of the table of the formats, in its order (/BA /BI /FA /FI
// /TA /TI): the order of --help, and of the help's texts.
constexpr std::size_t switch_count = 2 * data_set_kinds;

std::array<Switch, switch_count> make_switches() {
  std::array<Switch, switch_count> made{};
  std::size_t i = 0;
  for (const Format& format : all_formats()) {
    for (ListingForm form : {ListingForm::whole, ListingForm::brief})
      made[i++] = {format.switches[static_cast<int>(form)], &format, form};
  }
  return made;
}

const std::array<Switch, switch_count> switches = make_switches();

// Whether the listing of `s` reads the note texts or the descriptions too:
// the whole listing does; a room's two listings read the same files.
bool reads_texts(const Switch& s) {
  return s.form == ListingForm::whole && s.format->kind != DataSetKind::talk;
}

TypedSwitch typed_switch(const Switch& s, std::string_view program) {
  return {program, s.word, s.format->parameters, s.format->kind, reads_texts(s)};
}

// The files the listing of `s` reads, for --help: the paths the walks make
// of the parameters' placeholders (the room in angle brackets, as it stands
// inside a file name), a path that differs from the one before only in its
// extension shortened to that extension: "DIR/NAME.MSG .BAS".
std::string files_for_help(const Switch& s) {
  static constexpr std::string_view placeholders[][3] = {
      {"NAME", "BBSDIR/", "OTHERSDIR/"}, {"LIBDIR/"}, {"<ROOM>", "TALKDIR/"}};
  const std::vector<std::string> files =
      files_read(typed_switch(s, {}), placeholders[static_cast<int>(s.format->kind)]);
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

enum OptionId { help_option, version_option, utf8_option, exact_option };

// The options of every such program, then those of one with output forms.
constexpr OptionDef option_defs[] = {
    {"--help", "-h", false, help_option},
    {"--version", "", false, version_option},
    {"--utf-8", "", false, utf8_option},
    {"--exact", "", false, exact_option},
};

std::span<const OptionDef> options_of(const EntryPoints& program) {
  return std::span(option_defs).first(program.set_output_form != nullptr ? 4 : 2);
}

bool is_output_form_option(std::string_view word) {
  return word == "--utf-8" || word == "--exact";
}

// Whether `program` takes the option word `word`.
bool takes_option(std::string_view word, const EntryPoints& program) {
  for (const OptionDef& def : options_of(program)) {
    if (word == def.name || (!def.short_name.empty() && word == def.short_name))
      return true;
  }
  return false;
}

// Takes the option words at the front of the command line into `options`;
// returns the place of the first word that is none, the switch word. An
// unknown option ends the options.
int take_options(int argc, const char* const* argv, const EntryPoints& program, Options& options) {
  const OptionWords words =
      read_options(argc, argv, options_of(program), OptionPlacement::before_operands);
  for (const TakenOption& option : words.options) {
    switch (option.def->id) {
    case help_option:
      options.help = true;
      break;
    case version_option:
      options.version = true;
      break;
    default:
      options.form = option.def->id == utf8_option ? OutputForm::utf8 : OutputForm::exact;
    }
  }
  if (words.mistake != OptionMistake::none)
    options.unknown = words.mistaken;
  return words.first_operand;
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
    help.append("  ").append(s.word).append(" ").append(s.format->parameters).append("\n");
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
    return exit_usage;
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
    const int count = s.format->parameter_count;
    const int given = argc - at - 1;
    const std::string_view words[3] = {word(at + 1), word(at + 2), word(at + 3)};
    report_missing_parameters(matched, given, words);
    if (given > count)
      report_ignored_words(argv + at + 1 + count, argv + argc, matched, entry_points);
    set_near_miss_hints(matched, words);
    const DataSet set = data_set_of_words(s.format->kind, words);
    run_diagnostics().directory_words.assign(words + s.format->first_directory_word, words + count);
    const DataSetRun run = entry_points.show(out, set, s.form);
    run_diagnostics().near_miss = nullptr; // it holds the words of this command line
    return run.complete_input() ? exit_ok : exit_input_incomplete;
  }
  report_unknown_switch(typed, entry_points.program);
  return exit_usage;
}

} // namespace zudezuv
