#include "host/host_options.h"

#include <charconv>

namespace zudezuv::host {
namespace {

// The options that take a value, and where it goes.
std::string* dir_option(std::string_view name, HostOptions& options) {
  if (name == "--bbs")
    return &options.given.bbs;
  if (name == "--others")
    return &options.given.others;
  if (name == "--filer")
    return &options.given.filer;
  if (name == "--talk")
    return &options.given.talk;
  return nullptr;
}

bool read_jobs(std::string_view text, int& jobs) {
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, jobs);
  return error == std::errc() && stop == end && jobs >= 1 && jobs <= 1024;
}

} // namespace

std::string parse_options(int argc, const char* const* argv, HostOptions& options) {
  bool positional_only = false;
  std::vector<std::string> positional;
  for (int i = 1; i < argc; ++i) {
    std::string_view word = argv[i];
    if (positional_only || word.empty() || word[0] != '-' || word == "-") {
      positional.emplace_back(word);
      continue;
    }
    if (word == "--") {
      positional_only = true;
      continue;
    }
    // A value after '=' or in the next word.
    std::string_view name = word, value;
    bool has_value = false;
    if (const std::size_t equals = word.find('='); word.starts_with("--") && equals != word.npos) {
      name = word.substr(0, equals);
      value = word.substr(equals + 1);
      has_value = true;
    } else if (word.starts_with("-j") && word.size() > 2) {
      name = "-j";
      value = word.substr(2);
      has_value = true;
    }
    auto take_value = [&]() -> bool {
      if (has_value)
        return true;
      if (i + 1 >= argc)
        return false;
      value = argv[++i];
      return true;
    };
    if (std::string* dir = dir_option(name, options)) {
      if (!take_value() || value.empty())
        return "option '" + std::string(name) + "' needs a directory";
      *dir = value;
    } else if (name == "--pagefind") {
      if (!take_value() || value.empty())
        return "option '--pagefind' needs a program";
      options.pagefind = value;
      options.search = true;
    } else if (name == "--title") {
      if (!take_value() || value.empty())
        return "option '--title' needs a name";
      options.title = value;
    } else if (name == "-j" || name == "--jobs") {
      if (!take_value() || !read_jobs(value, options.jobs))
        return "option '" + std::string(name) + "' needs a number of jobs from 1 to 1024";
    } else if (has_value) {
      return "option '" + std::string(name) + "' takes no value";
    } else if (name == "--progress") {
      if (options.progress != ProgressMode::never) // --quiet wins wherever it stands
        options.progress = ProgressMode::always;
    } else if (name == "--quiet" || name == "-q") {
      options.progress = ProgressMode::never;
    } else if (name == "--search") {
      options.search = true;
    } else if (name == "--json") {
      options.json = true;
    } else if (name == "--help" || name == "-h") {
      options.help = true;
    } else if (name == "--version") {
      options.version = true;
    } else {
      return "unknown option '" + std::string(word) + "'";
    }
  }
  if (!positional.empty()) {
    options.verb = positional.front();
    options.words.assign(positional.begin() + 1, positional.end());
  }
  return {};
}

} // namespace zudezuv::host
