/*
 * Sorts argv into options and operands in a single pass that stops at the first mistake, keeping
 * the options read before it. Each word is first classed by the placement rule, then matched whole
 * against the definitions, and only then split into name and value. The result holds pointers into
 * the definitions and views of argv, so both must outlive it.
 */
#include "command/options.h"

namespace zudezuv {
namespace {

const OptionDef* find_def(std::span<const OptionDef> defs, std::string_view name) {
  for (const OptionDef& def : defs) {
    // Without the empty check, an empty word would match any option that has no short name.
    if (name == def.name || (!def.short_name.empty() && name == def.short_name))
      return &def;
  }
  return nullptr;
}

bool is_option_word(std::string_view word, std::span<const OptionDef> defs,
                    OptionPlacement placement) {
  if (placement == OptionPlacement::anywhere)
    return word.size() > 1 && word[0] == '-';
  // Short names count only as whole words here, so "-j4" is an operand and ends the options.
  return word.starts_with("--") || (find_def(defs, word) != nullptr && word[0] == '-');
}

} // namespace

OptionWords read_options(int argc, const char* const* argv, std::span<const OptionDef> defs,
                         OptionPlacement placement) {
  OptionWords words;
  words.first_operand = argc;
  bool operands_only = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view word = argv[i];
    if (operands_only || !is_option_word(word, defs, placement)) {
      if (placement == OptionPlacement::before_operands) {
        words.first_operand = i;
        for (int j = i; j < argc; ++j)
          words.operands.emplace_back(argv[j]);
        return words;
      }
      if (words.operands.empty())
        words.first_operand = i;
      words.operands.push_back(word);
      continue;
    }
    if (word == "--" && placement == OptionPlacement::anywhere) {
      operands_only = true;
      continue;
    }
    // A value after '=' or, for a short name, straight after it ("-j4").
    std::string_view name = word;
    std::string_view value;
    bool has_value = false;
    const OptionDef* def = find_def(defs, word);
    if (def == nullptr) {
      // The first '=' splits the word: "--name=a=b" gives the value "a=b".
      if (const std::size_t equals = word.find('=');
          word.starts_with("--") && equals != std::string_view::npos) {
        name = word.substr(0, equals);
        value = word.substr(equals + 1);
        has_value = true;
        def = find_def(defs, name);
      } else if (!word.starts_with("--") && word.size() > 2) {
        // "-j4" gives "-j" and "4", but "-j=4" gives "=4". Short options without values cannot be
        // run together.
        def = find_def(defs, word.substr(0, 2));
        if (def != nullptr && def->takes_value) {
          name = word.substr(0, 2);
          value = word.substr(2);
          has_value = true;
        } else {
          def = nullptr;
        }
      }
    }
    // Before the operands an option is known only by its whole word.
    if (def == nullptr ||
        (has_value && placement == OptionPlacement::before_operands && !def->takes_value)) {
      words.mistake = OptionMistake::unknown;
      words.mistaken = word;
      return words;
    }
    if (has_value && !def->takes_value) {
      words.mistake = OptionMistake::takes_no_value;
      words.mistaken = name;
      return words;
    }
    // "--jobs=" counts as having a value, an empty one, so the next word is not consumed.
    if (def->takes_value && !has_value) {
      if (i + 1 >= argc) {
        words.mistake = OptionMistake::needs_value;
        words.mistaken = name;
        return words;
      }
      // The next word is taken whatever it looks like, even "--".
      value = argv[++i];
    }
    words.options.push_back({def, name, value});
  }
  return words;
}

} // namespace zudezuv
