// The command line: option words, then the usage text or one viewer chosen
// by the switch word. Every program of the project that takes the switch
// words shares this dispatch and differs only in the entry points it hands
// over.
#pragma once

#include "common/output.h"

#include <string_view>

namespace zudezuv {

// Exit statuses of the tool.
inline constexpr int exit_ok = 0;
inline constexpr int exit_write_error = 1;
inline constexpr int exit_unknown_switch = 2;

// How zudezuv writes its output: as the exact bytes (--exact), converted
// to UTF-8 (--utf-8), or as suits where it goes (no option).
enum class OutputForm { automatic, exact, utf8 };

// What a program does for each switch: its three entry points, in the form
// the listings of zudezuv have, and the text printed when no word is given.
struct EntryPoints {
  void (*note_file)(Output& out, std::string_view name, std::string_view bbs_dir,
                    std::string_view others_dir, int index_only);
  void (*file_library)(Output& out, std::string_view library_dir, int dir_form);
  void (*talk_room)(Output& out, std::string_view room, std::string_view talk_dir, int text_only);
  std::string_view usage;
  // Sets the form of `out` from the option words, before anything is
  // written; null for a program that takes no output-form option.
  void (*set_output_form)(Output& out, OutputForm form) = nullptr;
};

// zudezuv's own: the listings and the Shift-JIS usage text.
extern const EntryPoints listings;

// Runs the command line `argv` (`argc` words, the program's own path first)
// with its output going to `out`: the option words (each beginning with
// "--"), then the switch word and its parameters. Returns exit_ok after the
// usage text or a listing, and exit_unknown_switch, having printed nothing,
// when an option word is unknown to the program or the first word after
// the options is no switch. Write failures are left in `out` for the
// caller.
int run_command(Output& out, int argc, const char* const* argv,
                const EntryPoints& entry_points = listings);

} // namespace zudezuv
