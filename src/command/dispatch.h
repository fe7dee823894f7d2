// The command line: option words, then the usage text or one viewer chosen
// by the switch word. Every program of the project that takes the switch
// words shares this dispatch and differs only in the entry points it hands
// over.
#pragma once

#include "command/exit_status.h"
#include "kinds/format_table.h"
#include "output/output.h"

#include <string_view>

namespace zudezuv {

// What --help says of a program beside what all of them share.
struct HelpText {
  std::string_view summary;     // what the program does: whole lines
  std::string_view listings[6]; // what /BA, /BI, /FA, /FI, /TA and /TI give, in that order
  std::string_view no_words;    // what it prints when no word is given
  std::string_view options;     // its options beside --help and --version: whole lines
  // For a program that takes no --utf-8 nor --exact, what it says of them
  // when they are typed; empty for one that takes them.
  std::string_view no_output_forms = {};
};

// How zudezuv writes its output: as the exact bytes (--exact), converted
// to UTF-8 (--utf-8), or as suits where it goes (no option).
enum class OutputForm { automatic, exact, utf8 };

// What a program does for each switch: its entry point, which lists or
// exports the data set the switch's words name in the switch's form and
// hands back what became of its files; the text printed when no word is
// given; and its name and help for messages, --help and --version.
struct EntryPoints {
  DataSetRun (*show)(Output& out, const DataSet& set, ListingForm form);
  std::string_view usage;
  std::string_view program;
  const HelpText* help;
  // Sets the form of `out` from the option words, before anything is
  // written; null for a program that takes no output-form option.
  void (*set_output_form)(Output& out, OutputForm form) = nullptr;
  // How standard output ends its lines before any output form is set.
  LineEnds line_ends = LineEnds::crlf;
};

// Runs the command line `argv` (`argc` words, the program's own path first)
// with its output going to `out`: the option words (each beginning with
// "--", and -h), then the switch word and its parameters. Returns exit_ok
// after the usage text, --help, --version or a listing of files that were
// all opened and read to their ends; exit_input_incomplete after a listing
// for which some file could not be (each named on standard error as it was
// met); and
// exit_usage, having printed nothing but one message on standard
// error, when an option word is unknown to the program or the first word
// after the options is no switch. Write failures are left in `out` for the
// caller.
int run_command(Output& out, int argc, const char* const* argv, const EntryPoints& entry_points);

} // namespace zudezuv
