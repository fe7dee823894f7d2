// The option words of every program of the project, read one way: each
// option named by a long word ("--jobs") and perhaps a short one ("-j"),
// with or without a value ("--jobs 4", "--jobs=4", "-j4"). zudezuv and
// zudezuv-json take their options before the switch; zudezuv-host anywhere
// before a "--" word.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zudezuv {

struct OptionDef {
  std::string_view name;       // "--jobs"
  std::string_view short_name; // "-j", or empty
  bool takes_value = false;
  int id = 0; // the program's own number for it
};

enum class OptionPlacement {
  // Options stand before the first other word; a word is an option only
  // when it starts with "--" or is a short name.
  before_operands,
  // Options stand anywhere before a "--" word; every word that starts with
  // '-' (but "-" itself) is one.
  anywhere,
};

struct TakenOption {
  const OptionDef* def;
  std::string_view typed; // its name as typed: "-j" or "--jobs"
  std::string_view value; // empty for one that takes none
};

enum class OptionMistake { none, unknown, needs_value, takes_no_value };

struct OptionWords {
  std::vector<TakenOption> options; // in the order typed
  std::vector<std::string_view> operands;
  int first_operand = 0; // where the first other word stands in argv (argc when none)
  OptionMistake mistake = OptionMistake::none;
  std::string_view mistaken; // the word typed (unknown), or the option's name
};

// Reads the words of `argv` after the program's name. An unknown option, or
// a value missing or given to one that takes none, ends the reading with
// the mistake said.
OptionWords read_options(int argc, const char* const* argv, std::span<const OptionDef> defs,
                         OptionPlacement placement);

} // namespace zudezuv
