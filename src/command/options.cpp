#include "command/options.h"

namespace zudezuv {
namespace {

const OptionSpec* find_spec(std::span<const OptionSpec> specs, std::string_view name) {
  for (const OptionSpec& spec : specs) {
    if (name == spec.name || (!spec.short_name.empty() && name == spec.short_name))
      return &spec;
  }
  return nullptr;
}

bool is_option_word(std::string_view word, std::span<const OptionSpec> specs,
                    OptionPlacement placement) {
  if (placement == OptionPlacement::anywhere)
    return word.size() > 1 && word[0] == '-';
  return word.starts_with("--") || (find_spec(specs, word) != nullptr && word[0] == '-');
}

} // namespace

OptionWords read_options(int argc, const char* const* argv, std::span<const OptionSpec> specs,
                         OptionPlacement placement) {
  OptionWords words;
  words.first_operand = argc;
  bool operands_only = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view word = argv[i];
    if (operands_only || !is_option_word(word, specs, placement)) {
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
    const OptionSpec* spec = find_spec(specs, word);
    if (spec == nullptr) {
      if (const std::size_t equals = word.find('=');
          word.starts_with("--") && equals != std::string_view::npos) {
        name = word.substr(0, equals);
        value = word.substr(equals + 1);
        has_value = true;
        spec = find_spec(specs, name);
      } else if (!word.starts_with("--") && word.size() > 2) {
        spec = find_spec(specs, word.substr(0, 2));
        if (spec != nullptr && spec->takes_value) {
          name = word.substr(0, 2);
          value = word.substr(2);
          has_value = true;
        } else {
          spec = nullptr;
        }
      }
    }
    // Before the operands an option is known only by its whole word.
    if (spec == nullptr ||
        (has_value && placement == OptionPlacement::before_operands && !spec->takes_value)) {
      words.mistake = OptionMistake::unknown;
      words.mistaken = word;
      return words;
    }
    if (has_value && !spec->takes_value) {
      words.mistake = OptionMistake::takes_no_value;
      words.mistaken = name;
      return words;
    }
    if (spec->takes_value && !has_value) {
      if (i + 1 >= argc) {
        words.mistake = OptionMistake::needs_value;
        words.mistaken = name;
        return words;
      }
      value = argv[++i];
    }
    words.options.push_back({spec, name, value});
  }
  return words;
}

} // namespace zudezuv
